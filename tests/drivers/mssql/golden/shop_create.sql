/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           SQL Server 2022                                 */
/* Project file:                                                          */
/* Project name:          Shop                                            */
/* Author:                                                                */
/* Script type:           Database creation script                        */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Add sequences                                                          */
/* ---------------------------------------------------------------------- */

CREATE SEQUENCE [sales].[order_numbers] AS bigint START WITH 1000 INCREMENT BY 1 MINVALUE -9223372036854775808 MAXVALUE 9223372036854775807 NO CYCLE CACHE;

/* ---------------------------------------------------------------------- */
/* Add tables                                                             */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add table "sales.customers"                                            */
/* ---------------------------------------------------------------------- */

CREATE TABLE [sales].[customers]
(
  [customer_id] INT IDENTITY(1, 1) NOT NULL,
  [email] NVARCHAR(120) NOT NULL,
  [created_on] DATETIME2(7) CONSTRAINT [DF_customers_created_on] DEFAULT getdate(),
  [row_version] ROWVERSION NOT NULL,
  [email_length] AS ((len([email]))),
  CONSTRAINT [PK_customers] PRIMARY KEY CLUSTERED ([customer_id])
);

ALTER TABLE [sales].[customers] ADD CONSTRAINT [UQ_customers_email] UNIQUE ([email]);

/* ---------------------------------------------------------------------- */
/* Add table "sales.orders"                                               */
/* ---------------------------------------------------------------------- */

CREATE TABLE [sales].[orders]
(
  [order_id] INT NOT NULL,
  [status] VARCHAR(10) CONSTRAINT [DF_orders_status] DEFAULT 'new',
  [qty] SMALLINT,
  [price] DECIMAL(10,2),
  [customer_id] INT,
  CONSTRAINT [PK_orders] PRIMARY KEY CLUSTERED ([order_id])
);

CREATE NONCLUSTERED INDEX [IX_orders_status] ON [sales].[orders] ([status] ASC);

ALTER TABLE [sales].[orders] ADD CONSTRAINT [CK_orders_qty] CHECK ([qty]>(0));

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE [sales].[orders] ADD CONSTRAINT [FK_orders_customers] FOREIGN KEY ([customer_id]) REFERENCES [sales].[customers] ([customer_id]);

/* ---------------------------------------------------------------------- */
/* Add views                                                              */
/* ---------------------------------------------------------------------- */

CREATE VIEW [sales].[open_orders] AS
SELECT order_id, status FROM sales.orders WHERE status = 'new';
