-- Schema of the import model: the working database that an import fills
-- row by row before the rows become model objects. Every column holds text
-- but the positions, which are whole numbers so that rows sort by number.
-- No table has a key: rows are only appended.

create table tables (
  database_name text,
  schema_name text,
  table_name text,
  table_comment text,
  table_options text
);

create table columns (
  database_name text,
  schema_name text,
  table_name text,
  column_name text,
  column_position integer,
  is_nullable text,
  not_null_constraint_name text,
  default_value text,
  default_constraint_name text,
  check_constraint text,
  check_constraint_name text,
  column_comment text,
  column_options text,
  collation_name text,
  sql_data_type text,
  domain_name text,
  data_type text,
  data_type_length text,
  data_type_precision text,
  data_type_autonumber text,
  data_type_seed text,
  data_type_increment text,
  data_type_expression text,
  data_type_character_set text,
  data_type_items text,
  data_type_zerofill text,
  data_type_unsigned text
);

create table views (
  database_name text,
  schema_name text,
  view_name text,
  view_code text,
  view_comment text
);

create table triggers (
  database_name text,
  schema_name text,
  table_name text,
  trigger_name text,
  trigger_code text,
  trigger_comment text
);

create table procedures (
  database_name text,
  schema_name text,
  procedure_name text,
  procedure_code text,
  procedure_comment text
);

create table sequences (
  database_name text,
  schema_name text,
  sequence_name text,
  sequence_increment text,
  sequence_seed text,
  sequence_minvalue text,
  sequence_maxvalue text,
  sequence_integertype text,
  sequence_cachecode text,
  sequence_cache text,
  sequence_cycle text,
  sequence_order text,
  sequence_comment text
);

create table indexes (
  database_name text,
  schema_name text,
  table_name text,
  index_name text,
  index_type text,
  index_clustering text,
  index_sortoption text,
  index_options text,
  index_caseprop text,
  index_compression text,
  index_comment text,
  index_column_column_name text,
  index_column_expression text,
  index_column_sortoption text,
  index_column_position integer
);

create table domains (
  database_name text,
  schema_name text,
  domain_name text,
  domain_comment text,
  default_value text,
  check_constraint text,
  sql_data_type text,
  data_type text,
  data_type_length text,
  data_type_precision text,
  data_type_autonumber text,
  data_type_seed text,
  data_type_increment text,
  data_type_expression text,
  data_type_character_set text,
  data_type_items text,
  data_type_zerofill text,
  data_type_unsigned text
);

create table foreign_key_constraints (
  database_name text,
  schema_name text,
  table_name text,
  constraint_name text,
  key_database_name text,
  key_schema_name text,
  key_table_name text,
  key_column_name text,
  fk_column_name text,
  column_position integer,
  update_rule text,
  delete_rule text,
  relationship_comment text
);

create table primary_key_constraints (
  database_name text,
  schema_name text,
  table_name text,
  constraint_name text,
  pk_clustering text,
  constraint_options text,
  column_name text,
  column_position integer
);

create table unique_constraints (
  database_name text,
  schema_name text,
  table_name text,
  constraint_name text,
  constraint_options text,
  column_name text,
  column_position integer
);

create table check_constraints (
  database_name text,
  schema_name text,
  table_name text,
  column_name text,
  domain_name text,
  constraint_name text,
  check_constraint text,
  constraint_options text,
  column_position integer
);

create table default_constraints (
  database_name text,
  schema_name text,
  table_name text,
  column_name text,
  domain_name text,
  constraint_name text,
  default_value text
);

create table comments (
  database_name text,
  schema_name text,
  object_type text,
  object_name text,
  column_name text,
  comment_text text
);

create table definitions (
  ddl text,
  restrictions text
);

create table queries (
  import_table text,
  query_text text
);

create table scripts (
  script text
);
