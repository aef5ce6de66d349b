/* ---------------------------------------------------------------------- */
/* Script generated with: Tarvik for Databases 14.4.1                     */
/* Target DBMS:           PostgreSQL 15                                   */
/* Project file:          road.tvk                                        */
/* Project name:          road                                            */
/* Author:                                                                */
/* Script type:           Database creation script                        */
/* Created on:            YYYY-MM-DD HH:NN                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Add tables                                                             */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add table "Entity1"                                                    */
/* ---------------------------------------------------------------------- */

CREATE TABLE "Entity1"
(
  "Entity1_ID" INTEGER NOT NULL,
  CONSTRAINT "PK_Entity1" PRIMARY KEY ("Entity1_ID")
);

/* ---------------------------------------------------------------------- */
/* Add table "Entity2"                                                    */
/* ---------------------------------------------------------------------- */

CREATE TABLE "Entity2"
(
  "Entity2_ID" INTEGER NOT NULL,
  "Entity1_ID" INTEGER,
  CONSTRAINT "PK_Entity2" PRIMARY KEY ("Entity2_ID")
);

/* ---------------------------------------------------------------------- */
/* Add foreign key constraints                                            */
/* ---------------------------------------------------------------------- */

ALTER TABLE "Entity2" ADD CONSTRAINT "Entity1_Entity2" FOREIGN KEY ("Entity1_ID") REFERENCES "Entity1" ("Entity1_ID");
