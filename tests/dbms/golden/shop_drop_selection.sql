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

/* ---------------------------------------------------------------------- */
/* Drop table "orders"                                                    */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "orders" DROP CONSTRAINT "pk_orders";

ALTER TABLE "orders" DROP CONSTRAINT "fk_orders_customers";

/* Drop indexes */

DROP INDEX "ix_orders_date";

DROP TABLE "orders";

/* ---------------------------------------------------------------------- */
/* Drop domains                                                           */
/* ---------------------------------------------------------------------- */

DROP DOMAIN "quantity";

/* ---------------------------------------------------------------------- */
/* Drop sequences                                                         */
/* ---------------------------------------------------------------------- */

DROP SEQUENCE "order_numbers";
