/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           Oracle 12c                                      */
/* Project file:                                                          */
/* Project name:          Shop                                            */
/* Author:                                                                */
/* Script type:           Database creation script                        */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Add sequences                                                          */
/* ---------------------------------------------------------------------- */

CREATE SEQUENCE "SHOP"."ORDER_NUMBERS" START WITH 1000 INCREMENT BY 1 MINVALUE 1 MAXVALUE 9999999999 CACHE 20 nocycle noorder;

/* ---------------------------------------------------------------------- */
/* Add tables                                                             */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add table "SHOP.CUSTOMERS"                                             */
/* ---------------------------------------------------------------------- */

CREATE TABLE "SHOP"."CUSTOMERS"
(
  "CUSTOMER_ID" NUMBER(10) NOT NULL,
  "EMAIL" VARCHAR2(120) NOT NULL,
  CONSTRAINT "PK_CUSTOMERS" PRIMARY KEY ("CUSTOMER_ID")
) TABLESPACE USERS
LOGGING
NOCACHE
NOROWDEPENDENCIES
;

ALTER TABLE "SHOP"."CUSTOMERS" ADD CONSTRAINT "UQ_CUSTOMERS_EMAIL" UNIQUE ("EMAIL");

COMMENT ON TABLE "SHOP"."CUSTOMERS" IS 'People who order';

COMMENT ON COLUMN "SHOP"."CUSTOMERS"."EMAIL" IS 'Where the bills go';

/* ---------------------------------------------------------------------- */
/* Add table "SHOP.ORDERS"                                                */
/* ---------------------------------------------------------------------- */

CREATE TABLE "SHOP"."ORDERS"
(
  "ORDER_ID" NUMBER(10) NOT NULL,
  "STATUS" VARCHAR2(10) DEFAULT 'new',
  "PRICE" NUMBER(10,2),
  "PLACED_AT" TIMESTAMP(6),
  "CUSTOMER_ID" NUMBER(10),
  CONSTRAINT "PK_ORDERS" PRIMARY KEY ("ORDER_ID")
) TABLESPACE USERS
LOGGING
NOCACHE
NOROWDEPENDENCIES
;

CREATE INDEX "SHOP"."IX_ORDERS_STATUS" ON "SHOP"."ORDERS" ("STATUS" DESC);

ALTER TABLE "SHOP"."ORDERS" ADD CONSTRAINT "CK_ORDERS_PRICE" CHECK (PRICE >= 0);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE "SHOP"."ORDERS" ADD CONSTRAINT "FK_ORDERS_CUSTOMERS" FOREIGN KEY ("CUSTOMER_ID") REFERENCES "SHOP"."CUSTOMERS" ("CUSTOMER_ID") ON DELETE CASCADE;

/* ---------------------------------------------------------------------- */
/* Add views                                                              */
/* ---------------------------------------------------------------------- */

CREATE OR REPLACE VIEW "SHOP"."OPEN_ORDERS"
AS
SELECT ORDER_ID, STATUS FROM SHOP.ORDERS WHERE STATUS = 'new';
