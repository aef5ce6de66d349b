// Conditional blocks in texts that go into generated scripts, and the preserve
// blocks that keep such texts intact through a merge of two projects.
//
//   {$IFDEF name}     opens a block kept when name is defined
//   {$IFNOTDEF name}  opens a block kept when name is not defined
//   {$ENDIF name}     closes the blocks of that name
//
// Keywords and names ignore the case of the letters a-z; names are trimmed of
// blanks and control characters. Blocks of different names may nest; a block
// ends at the next end directive of its name. Directives without a matching
// end directive stay in the text.
#pragma once

#include <QString>
#include <QStringList>

// The text with every block that has an end directive kept or dropped. All
// dropped blocks are removed first (taking any block inside them along), then
// the directives of the kept blocks are stripped.
QString ProcessConditionalBlocks(const QString& text, const QStringList& defines);
// The same with the defines given as one text separated by ";".
QString ProcessConditionalText(const QString& text, const QString& definesText);

// The distinct opening directives of the text: every "{$IFDEF ...}" in order of
// first occurrence, then every "{$IFNOTDEF ...}".
void CollectOpenDirectives(const QString& text, QStringList& list);
// endDirectives[i] := the end directive of openDirectives[i], "" when there is none.
void MatchEndDirectives(const QString& text, const QStringList& openDirectives, QStringList& endDirectives);
// Removes every block from `opening` to the next `closing` (a CR LF left behind goes too).
QString RemoveTextBlocks(const QString& opening, const QString& closing, const QString& text);
// Removes every occurrence of `part` (a CR LF left behind goes too).
QString RemoveEveryText(const QString& part, const QString& text);

// "PRESERVE" when "{$IFDEF PRESERVE}" is not in the text, else "PRESERVE_" + n
// for the smallest free n from 1 up.
QString NextPreserveName(const QString& text);
// Code texts: target's lines + "{$IFDEF P}", then text, then "{$ENDIF P}", each
// line ended by CR LF; target alone when text holds no "{$IFDEF".
QString AppendPreserveBlockLines(const QString& text, const QString& target);
// Single-line values: target + "{$IFDEF P}" + text + "{$ENDIF P}"; target alone
// when text holds no blank followed by "{$IFDEF".
QString AppendPreserveBlock(const QString& text, const QString& target);
