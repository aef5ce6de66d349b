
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

CREATE TABLE [crm].[customers_TMP] ([customer_id] INT IDENTITY(1, 1) NOT NULL,[email] NVARCHAR(120) NOT NULL,[created_on] DATETIME2(7),[row_version] ROWVERSION NOT NULL,[email_length] AS ((len([email]))));

SET IDENTITY_INSERT [crm].[customers_TMP] ON;

INSERT INTO [crm].[customers_TMP] ([customer_id],[email],[created_on]) SELECT [customer_id],[email],[created_on] FROM [sales].[customers];

SET IDENTITY_INSERT [crm].[customers_TMP] OFF;

DROP TABLE [sales].[customers];

EXEC sp_rename N'[crm].[customers_TMP]', N'customers';

ALTER TABLE [crm].[customers] ADD CONSTRAINT [DF_customers_created_on] DEFAULT getdate() FOR [created_on];

ALTER TABLE [crm].[customers] ADD CONSTRAINT [PK_customers] PRIMARY KEY CLUSTERED ([customer_id]);

ALTER TABLE [crm].[customers] ADD CONSTRAINT [UQ_customers_email] UNIQUE ([email]);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD CONSTRAINT [FK_orders_customers] FOREIGN KEY ([customer_id]) REFERENCES [crm].[customers] ([customer_id]);
