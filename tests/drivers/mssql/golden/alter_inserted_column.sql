
/* ---------------------------------------------------------------------- */
/* Drop views                                                             */
/* ---------------------------------------------------------------------- */

DROP VIEW [sales].[open_orders];

/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] DROP CONSTRAINT [FK_orders_customers];

/* ---------------------------------------------------------------------- */
/* Drop and recreate table "sales.orders"                                 */
/* ---------------------------------------------------------------------- */

/* Table must be recreated because some of the changes can't be done with the regular commands available. */

ALTER TABLE [sales].[orders] DROP CONSTRAINT IF EXISTS [DF_orders_status];

ALTER TABLE [sales].[orders] DROP CONSTRAINT [PK_orders];

ALTER TABLE [sales].[orders] DROP CONSTRAINT [CK_orders_qty];

CREATE TABLE [sales].[orders_TMP] ([order_id] INT NOT NULL,[note] NVARCHAR(200),[status] VARCHAR(10),[qty] SMALLINT,[price] DECIMAL(10,2),[customer_id] INT);

INSERT INTO [sales].[orders_TMP] ([order_id],[status],[qty],[price],[customer_id]) SELECT [order_id],[status],[qty],[price],[customer_id] FROM [sales].[orders];

DROP INDEX [IX_orders_status] ON [sales].[orders];

DROP TABLE [sales].[orders];

EXEC sp_rename N'[sales].[orders_TMP]', N'orders';

ALTER TABLE [sales].[orders] ADD CONSTRAINT [DF_orders_status] DEFAULT 'new' FOR [status];

ALTER TABLE [sales].[orders] ADD CONSTRAINT [PK_orders] PRIMARY KEY CLUSTERED ([order_id]);

ALTER TABLE [sales].[orders] ADD CONSTRAINT [CK_orders_qty] CHECK ([qty]>(0));

CREATE NONCLUSTERED INDEX [IX_orders_status] ON [sales].[orders] ([status] ASC);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD CONSTRAINT [FK_orders_customers] FOREIGN KEY ([customer_id]) REFERENCES [sales].[customers] ([customer_id]);

/* ---------------------------------------------------------------------- */
/* Repair/add views                                                       */
/* ---------------------------------------------------------------------- */

CREATE VIEW [sales].[open_orders] AS
SELECT order_id, status FROM sales.orders WHERE status = 'new';
