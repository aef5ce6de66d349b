// The layout the generator gives view code when asked to format it. Kept
// apart from the view class so that the SQL layer can register its comment
// remover without the model's object headers.
#pragma once

#include <QString>

#include <functional>

// The view code laid out for a script: comments removed, one select-list item
// per line, the clauses (FROM, WHERE, joins ...) on lines of their own, long
// lines broken before AND and OR.
QString FormatViewCode(const QString& code);

// The routine that takes SQL comments out of a text. The SQL layer registers
// its own at start-up; until then comments are left in the code.
using TBRNSQLCommentRemover = std::function<QString(const QString& text)>;
void SetSQLCommentRemover(TBRNSQLCommentRemover remover);

// A view's code is its whole CREATE VIEW statement with the view's name as
// "%viewname%"; the targets' view statement is the code itself.
inline constexpr const char* ViewCodeHead = "CREATE VIEW %viewname% AS\r\n";

// True when the code, after blanks and comments, starts with the statement's
// own CREATE, ALTER or REPLACE: it holds the whole statement.
bool ViewCodeHasHead(const QString& code);

// True when the code holds nothing but blanks.
bool ViewCodeIsBlank(const QString& code);

// The code as a whole statement: a code that holds only its query (older
// projects, catalogues that give the query alone) gets ViewCodeHead before
// it; an empty code and a whole statement stay as they are.
QString ViewCodeWithHead(const QString& code);
