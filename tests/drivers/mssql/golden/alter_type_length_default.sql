
/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] DROP CONSTRAINT [FK_orders_customers];

/* ---------------------------------------------------------------------- */
/* Alter table "sales.orders"                                             */
/* ---------------------------------------------------------------------- */

DROP INDEX [IX_orders_status] ON [sales].[orders];

ALTER TABLE [sales].[orders] DROP CONSTRAINT IF EXISTS [DF_orders_status];

ALTER TABLE [sales].[orders] DROP CONSTRAINT [CK_orders_qty];

ALTER TABLE [sales].[orders] ALTER COLUMN [status] VARCHAR(20);

ALTER TABLE [sales].[orders] DROP CONSTRAINT IF EXISTS [DF_orders_status];

ALTER TABLE [sales].[orders] ADD CONSTRAINT [DF_orders_status] DEFAULT 'open' FOR [status];

ALTER TABLE [sales].[orders] ALTER COLUMN [qty] INT;

ALTER TABLE [sales].[orders] ADD CONSTRAINT [CK_orders_qty] CHECK ([qty]>(0));

CREATE NONCLUSTERED INDEX [IX_orders_status] ON [sales].[orders] ([status] ASC);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD CONSTRAINT [FK_orders_customers] FOREIGN KEY ([customer_id]) REFERENCES [sales].[customers] ([customer_id]);
