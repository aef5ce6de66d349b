/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 1.0                        */
/* Target DBMS:           DBISAM 4                                        */
/* Project file:                                                          */
/* Project name:          Shop                                            */
/* Author:                                                                */
/* Script type:           Alter database script                           */
/* Created on:            yyyy-mm-dd hh:mm                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Alter table "customer"                                                 */
/* ---------------------------------------------------------------------- */

DROP INDEX "customer"."uq_customer_email";

ALTER TABLE "customer" REDEFINE COLUMN "email" "mail" VARCHAR(200);

ALTER TABLE "customer" ADD COLUMN "phone" VARCHAR(30) DESCRIPTION 'Where we call';

ALTER TABLE "customer" REDEFINE COLUMN "name" VARCHAR(150) NOT NULL;

CREATE UNIQUE INDEX "uq_customer_email" ON "customer" ("mail");

ALTER TABLE "customer" DESCRIPTION 'People and firms, o''clock';

/* ---------------------------------------------------------------------- */
/* Alter table "product"                                                  */
/* ---------------------------------------------------------------------- */

DROP INDEX "product"."ix_product_price";

/* ---------------------------------------------------------------------- */
/* Alter table "order"                                                    */
/* ---------------------------------------------------------------------- */

ALTER TABLE "order" DROP COLUMN "note";

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */
