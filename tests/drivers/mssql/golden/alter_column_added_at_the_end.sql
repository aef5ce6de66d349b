
/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] DROP CONSTRAINT [FK_orders_customers];

/* ---------------------------------------------------------------------- */
/* Alter table "sales.orders"                                             */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD [note] NVARCHAR(200);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD CONSTRAINT [FK_orders_customers] FOREIGN KEY ([customer_id]) REFERENCES [sales].[customers] ([customer_id]);
