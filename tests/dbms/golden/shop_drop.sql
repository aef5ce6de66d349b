/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           SQL script (standard SQL)                       */
/* Project file:          /home/ann/shop.tdb                              */
/* Project name:          Shop                                            */
/* Author:                Ann Example                                     */
/* Script type:           Database drop script                            */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


SET SCHEMA shop;

/* ---------------------------------------------------------------------- */
/* Drop triggers                                                          */
/* ---------------------------------------------------------------------- */

DROP TRIGGER "orders_stamp";

/* ---------------------------------------------------------------------- */
/* Drop procedures                                                        */
/* ---------------------------------------------------------------------- */

DROP PROCEDURE "purge_orders";

/* ---------------------------------------------------------------------- */
/* Drop views                                                             */
/* ---------------------------------------------------------------------- */

DROP VIEW "customer_emails";

DROP VIEW "open_orders";

/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

ALTER TABLE "order_items" DROP CONSTRAINT "fk_items_orders";

ALTER TABLE "order_items" DROP CONSTRAINT "fk_items_products";

ALTER TABLE "orders" DROP CONSTRAINT "fk_orders_customers";

/* ---------------------------------------------------------------------- */
/* Drop table "order_items"                                               */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "order_items" DROP CONSTRAINT "pk_order_items";

ALTER TABLE "order_items" DROP CONSTRAINT "ck_qty";

DROP TABLE "order_items";

/* ---------------------------------------------------------------------- */
/* Drop table "orders"                                                    */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "orders" DROP CONSTRAINT "pk_orders";

/* Drop indexes */

DROP INDEX "ix_orders_date";

DROP TABLE "orders";

/* ---------------------------------------------------------------------- */
/* Drop table "products"                                                  */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "products" DROP CONSTRAINT "pk_products";

DROP TABLE "products";

/* ---------------------------------------------------------------------- */
/* Drop table "customers"                                                 */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "customers" DROP CONSTRAINT "pk_customers";

DROP TABLE "customers";

/* ---------------------------------------------------------------------- */
/* Drop domains                                                           */
/* ---------------------------------------------------------------------- */

DROP DOMAIN "quantity";

/* ---------------------------------------------------------------------- */
/* Drop sequences                                                         */
/* ---------------------------------------------------------------------- */

DROP SEQUENCE "order_numbers";
