/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           DBISAM 4                                        */
/* Project file:                                                          */
/* Project name:          Shop                                            */
/* Author:                                                                */
/* Script type:           Database drop script                            */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Drop views                                                             */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Drop table "order_line"                                                */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "order_line" DROP CONSTRAINT "pk_order_line" PRIMARY KEY;

/* Drop indexes */

DROP INDEX "order_line"."ux_order_line_product";

DROP TABLE "order_line";

/* ---------------------------------------------------------------------- */
/* Drop table "order"                                                     */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "order" DROP CONSTRAINT "pk_order" PRIMARY KEY;

/* Drop indexes */

DROP INDEX "order"."ix_order_customer";

DROP TABLE "order";

/* ---------------------------------------------------------------------- */
/* Drop table "product"                                                   */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "product" DROP CONSTRAINT "pk_product" PRIMARY KEY;

/* Drop indexes */

DROP INDEX "product"."ix_product_price";

DROP TABLE "product";

/* ---------------------------------------------------------------------- */
/* Drop table "customer"                                                  */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "customer" DROP CONSTRAINT "pk_customer" PRIMARY KEY;

DROP INDEX "customer"."uq_customer_email";

ALTER TABLE "customer" DESCRIPTION '';

DROP TABLE "customer";
