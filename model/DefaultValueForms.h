// The shapes of a default value text: a literal the script quotes, or an
// expression (a call, a cast, a parenthesised term) that stands as written.
// Conversion between targets and the script both ask here, so that a value
// such as (UUID()) is never turned into the text '(UUID())'.
#pragma once

#include <QString>

// A call (name directly followed by "("), a cast ("::" outside quotes) or a
// term wholly in parentheses; a quoted text, a number or a bare word is not.
bool IsDefaultExpression(const QString& text);
// The text without the parentheses that enclose all of it, trimmed.
QString StripEnclosingParentheses(const QString& text);
// One call whose argument list closes at the end of the text: "now()",
// "substring(x, 1, 2)"; not "now() AT TIME ZONE 'UTC'".
bool IsSingleCall(const QString& text);
// Numbers, quoted texts, operators and parentheses only: a value every SQL
// target evaluates alike.
bool IsConstantDefault(const QString& text);
// One quoted text ('abc', 'it''s') and nothing else.
bool IsQuotedDefault(const QString& text);
