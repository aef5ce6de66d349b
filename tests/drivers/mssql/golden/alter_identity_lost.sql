
/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] DROP CONSTRAINT [FK_orders_customers];

/* ---------------------------------------------------------------------- */
/* Drop and recreate table "sales.customers"                              */
/* ---------------------------------------------------------------------- */

/* Table must be recreated because some of the changes can't be done with the regular commands available. */

ALTER TABLE [sales].[customers] DROP CONSTRAINT IF EXISTS [DF_customers_created_on];

ALTER TABLE [sales].[customers] DROP CONSTRAINT [PK_customers];

ALTER TABLE [sales].[customers] DROP CONSTRAINT [UQ_customers_email];

CREATE TABLE [sales].[customers_TMP] ([customer_id] INT NOT NULL,[email] NVARCHAR(120) NOT NULL,[created_on] DATETIME2(7),[row_version] ROWVERSION NOT NULL,[email_length] AS ((len([email]))));

INSERT INTO [sales].[customers_TMP] ([customer_id],[email],[created_on]) SELECT [customer_id],[email],[created_on] FROM [sales].[customers];

DROP TABLE [sales].[customers];

EXEC sp_rename N'[sales].[customers_TMP]', N'customers';

ALTER TABLE [sales].[customers] ADD CONSTRAINT [DF_customers_created_on] DEFAULT getdate() FOR [created_on];

ALTER TABLE [sales].[customers] ADD CONSTRAINT [PK_customers] PRIMARY KEY CLUSTERED ([customer_id]);

ALTER TABLE [sales].[customers] ADD CONSTRAINT [UQ_customers_email] UNIQUE ([email]);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD CONSTRAINT [FK_orders_customers] FOREIGN KEY ([customer_id]) REFERENCES [sales].[customers] ([customer_id]);
