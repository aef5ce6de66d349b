/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           DBISAM 4                                        */
/* Project file:                                                          */
/* Project name:          Shop                                            */
/* Author:                                                                */
/* Script type:           Database creation script                        */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Add tables                                                             */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add table "customer"                                                   */
/* ---------------------------------------------------------------------- */

CREATE TABLE "customer"
(
  "customer_id" INTEGER NOT NULL,
  "name" VARCHAR(100) DESCRIPTION 'Customer''s full name' NOT NULL,
  "email" VARCHAR(200),
  "created" TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  "status" CHAR(1) NOT NULL DEFAULT 'A',
  CONSTRAINT "pk_customer" PRIMARY KEY ("customer_id")
  DESCRIPTION 'People and firms that order'
);

CREATE UNIQUE INDEX "uq_customer_email" ON "customer" ("email");

/* ---------------------------------------------------------------------- */
/* Add table "product"                                                    */
/* ---------------------------------------------------------------------- */

CREATE TABLE "product"
(
  "product_code" VARCHAR(20) NOT NULL,
  "product_variant" INTEGER NOT NULL,
  "price" DECIMAL(10,2) NOT NULL DEFAULT 0,
  CONSTRAINT "pk_product" PRIMARY KEY ("product_code", "product_variant")
);

CREATE INDEX "ix_product_price" ON "product" ("price" DESC);

/* ---------------------------------------------------------------------- */
/* Add table "order"                                                      */
/* ---------------------------------------------------------------------- */

CREATE TABLE "order"
(
  "order_id" INTEGER NOT NULL,
  "order_date" DATE NOT NULL DEFAULT CURRENT_DATE,
  "note" VARCHAR(200),
  "customer_id" INTEGER NOT NULL,
  CONSTRAINT "pk_order" PRIMARY KEY ("order_id")
);

CREATE INDEX "ix_order_customer" ON "order" ("customer_id");

/* ---------------------------------------------------------------------- */
/* Add table "order_line"                                                 */
/* ---------------------------------------------------------------------- */

CREATE TABLE "order_line"
(
  "order_id" INTEGER NOT NULL,
  "line_no" INTEGER NOT NULL,
  "product_code" VARCHAR(20) NOT NULL,
  "product_variant" INTEGER NOT NULL,
  "quantity" INTEGER NOT NULL DEFAULT 1,
  CONSTRAINT "pk_order_line" PRIMARY KEY ("order_id", "line_no")
);

CREATE UNIQUE INDEX "ux_order_line_product" ON "order_line" ("order_id","product_code","product_variant");

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add views                                                              */
/* ---------------------------------------------------------------------- */
