/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           SQL script (standard SQL)                       */
/* Project file:          /home/ann/shop.tdb                              */
/* Project name:          Shop                                            */
/* Author:                Ann Example                                     */
/* Script type:           Database creation script                        */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


SET SCHEMA shop;

/* ---------------------------------------------------------------------- */
/* Add sequences                                                          */
/* ---------------------------------------------------------------------- */

CREATE SEQUENCE "order_numbers" START WITH 1000 INCREMENT BY 1;

/* ---------------------------------------------------------------------- */
/* Add domains                                                            */
/* ---------------------------------------------------------------------- */

CREATE DOMAIN "quantity" AS INTEGER DEFAULT 1 CHECK (VALUE > 0);

/* ---------------------------------------------------------------------- */
/* Add tables                                                             */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add table "customers"                                                  */
/* ---------------------------------------------------------------------- */

CREATE TABLE "customers"
(
  "customer_id" INTEGER NOT NULL,
  "email" VARCHAR(120) NOT NULL,
  CONSTRAINT "pk_customers" PRIMARY KEY ("customer_id")
);

/* ---------------------------------------------------------------------- */
/* Add table "products"                                                   */
/* ---------------------------------------------------------------------- */

CREATE TABLE "products"
(
  "product_id" INTEGER NOT NULL,
  "title" VARCHAR(80),
  CONSTRAINT "pk_products" PRIMARY KEY ("product_id")
);

/* ---------------------------------------------------------------------- */
/* Add table "orders"                                                     */
/* ---------------------------------------------------------------------- */

CREATE TABLE "orders"
(
  "order_id" INTEGER NOT NULL,
  "ordered_on" DATE,
  "status" VARCHAR(10) DEFAULT 'new',
  "customer_id" INTEGER,
  CONSTRAINT "pk_orders" PRIMARY KEY ("order_id")
);

CREATE INDEX "ix_orders_date" ON "orders" ("ordered_on");

/* ---------------------------------------------------------------------- */
/* Add table "order_items"                                                */
/* ---------------------------------------------------------------------- */

CREATE TABLE "order_items"
(
  "line_no" INTEGER NOT NULL,
  "qty" INTEGER
  CONSTRAINT "ck_qty" CHECK (qty > 0),
  "order_id" INTEGER NOT NULL,
  "product_id" INTEGER,
  CONSTRAINT "pk_order_items" PRIMARY KEY ("line_no", "order_id")
);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE "order_items" ADD CONSTRAINT "fk_items_orders" FOREIGN KEY ("order_id") REFERENCES "orders" ("order_id");

ALTER TABLE "order_items" ADD CONSTRAINT "fk_items_products" FOREIGN KEY ("product_id") REFERENCES "products" ("product_id");

ALTER TABLE "orders" ADD CONSTRAINT "fk_orders_customers" FOREIGN KEY ("customer_id") REFERENCES "customers" ("customer_id");

/* ---------------------------------------------------------------------- */
/* Add views                                                              */
/* ---------------------------------------------------------------------- */

CREATE VIEW "customer_emails" AS
SELECT customer_id, email FROM customers;

CREATE VIEW "open_orders" AS
SELECT order_id, ordered_on FROM orders WHERE status = 'new';

/* ---------------------------------------------------------------------- */
/* Add procedures                                                         */
/* ---------------------------------------------------------------------- */

CREATE PROCEDURE "purge_orders"()
DELETE FROM "orders" WHERE "status" = 'void';

/* ---------------------------------------------------------------------- */
/* Add triggers                                                           */
/* ---------------------------------------------------------------------- */

CREATE TRIGGER "orders_stamp" BEFORE INSERT ON "orders"
REFERENCING NEW ROW AS n FOR EACH ROW
SET n."ordered_on" = CURRENT_DATE;

COMMIT;
