/*
 * Checks the directives that keep or drop parts of a text depending on a list of defined names.
 * Whole texts go through the processing first; then the steps are checked one by one, from
 * collecting the opening directives and pairing them with their ends to cutting out texts and
 * blocks. The last test covers preserve blocks, which wrap an old conditional text in an unused
 * name behind the new text, and ends by processing such a merged text again. The tests share no
 * state and can run in any order.
 */
#include "foundation/ConditionalBlocks.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ConditionalBlocks, KeepAndDrop)
{
    // Names in defines are separated by semicolons, trimmed and compared without case, so " x"
    // defines X. A line break right after a directive goes with it: with X defined, "{$IFDEF X}",
    // break, "line", break, "{$ENDIF X}", break, "next" leaves "line", break, "next".
    struct Case { const char* text; const char* defines; const char* result; };
    const Case cases[] = {
        {"a{$IFDEF X}b{$ENDIF X}c", "X", "abc"},
        {"a{$IFDEF X}b{$ENDIF X}c", "", "ac"},
        {"{$IFNOTDEF X}b{$ENDIF X}", "", "b"},
        {"{$IFNOTDEF X}b{$ENDIF X}", "X", ""},
        {"{$IFDEF X}\r\nline\r\n{$ENDIF X}\r\nnext", "", "next"},
        {"{$IFDEF X}\r\nline\r\n{$ENDIF X}\r\nnext", "X", "line\r\nnext"},
        {"{$ifdef  x }k{$ENDIF X}", " x", "k"},
        {"{$ifdef  x }k{$endif X}", "y; Z", ""},
        // Nested blocks: all dropped blocks go before kept directives are stripped.
        {"{$IFDEF A}1{$IFDEF B}2{$ENDIF B}3{$ENDIF A}", "B", ""},
        {"{$IFDEF A}1{$IFDEF B}2{$ENDIF B}3{$ENDIF A}", "A", "13"},
        {"{$IFDEF A}1{$IFDEF B}2{$ENDIF B}3{$ENDIF A}", "A;B", "123"},
        {"{$IFDEF B}1{$IFDEF A}2{$ENDIF A}3{$ENDIF B}", "B", "13"},
        {"{$IFDEF A}1{$IFNOTDEF B}2{$ENDIF B}3{$ENDIF A}", "A;B", "13"},
        {"{$IFDEF A}1{$IFNOTDEF B}2{$ENDIF B}3{$ENDIF A}", "A", "123"},
        {"{$IFNOTDEF A}1{$IFDEF B}2{$ENDIF B}3{$ENDIF A}", "A;B", ""},
        // Overlapping, not nested, blocks of different names.
        {"{$IFDEF A}1{$IFDEF B}2{$ENDIF A}3{$ENDIF B}4", "B", "34"},
        // The same name twice: each block ends at the next end directive.
        {"{$IFDEF A}1{$ENDIF A}x{$IFDEF A}2{$ENDIF A}", "", "x"},
        {"{$IFDEF A}1{$ENDIF A}x{$IFDEF A}2{$ENDIF A}", "a", "1x2"},
        // IFDEF and IFNOTDEF of one name share its end directive.
        {"{$IFDEF A}1{$ENDIF A}{$IFNOTDEF A}2{$ENDIF A}", "A", "1"},
        {"{$IFDEF A}1{$ENDIF A}{$IFNOTDEF A}2{$ENDIF A}", "", "2"},
        // Unmatched or unfinished directives stay.
        {"{$IFDEF Y}text", "", "{$IFDEF Y}text"},
        {"{$IFDEF Y}text{$ENDIF Z}", "", "{$IFDEF Y}text{$ENDIF Z}"},
        {"a{$IFDEF Y text", "", "a{$IFDEF Y text"},
        {"a{$IFDEF X}b{$ENDIF X}{$IFDEF Y", "", "a{$IFDEF Y"},
        {"{$ENDIF X}plain", "", "{$ENDIF X}plain"},
        {"", "X", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessConditionalText(QString::fromLatin1(c.text), QString::fromLatin1(c.defines)),
                  QString::fromLatin1(c.result))
            << c.text << " / " << c.defines;
    }
    // This variant takes the names as a list, and must trim " a " and ignore its case as well.
    EXPECT_EQ(ProcessConditionalBlocks(QStringLiteral("{$IFDEF A}1{$ENDIF A}"), QStringList({" a "})),
              QStringLiteral("1"));
}

TEST(ConditionalBlocks, DirectiveLists)
{
    const QString text = QStringLiteral("{$IFNOTDEF C}{$IFDEF A}{$ifdef a}{$IFDEF B}{$ENDIF B}{$ENDIF A}{$endif a}{$ENDIF C}");
    QStringList opens;
    CollectOpenDirectives(text, opens);
    // The second spelling of the A directive counts as a duplicate and the first one is kept.
    // IFNOTDEF comes last although it opens the text.
    EXPECT_EQ(opens, QStringList({"{$IFDEF A}", "{$IFDEF B}", "{$IFNOTDEF C}"}));
    QStringList ends;
    MatchEndDirectives(text, opens, ends);
    // Runs parallel to opens, so ends[i] closes opens[i], although B ends first in the text.
    EXPECT_EQ(ends, QStringList({"{$ENDIF A}", "{$ENDIF B}", "{$ENDIF C}"}));

    // Matching ignores case and takes a directly following line break along: "xAB", break, "yab"
    // becomes "xy". An opening mark without its end, as in "c<d", is left alone.
    EXPECT_EQ(RemoveEveryText(QStringLiteral("ab"), QStringLiteral("xAB\r\nyab")), QStringLiteral("xy"));
    EXPECT_EQ(RemoveTextBlocks(QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("a<b>\r\nc<d")),
              QStringLiteral("ac<d"));
}

TEST(ConditionalBlocks, PreserveBlocks)
{
    // The first unused name of PRESERVE, PRESERVE_1, PRESERVE_2 and so on is chosen, ignoring
    // case. Gaps are filled, so PRESERVE and PRESERVE_2 give PRESERVE_1.
    EXPECT_EQ(NextPreserveName(QStringLiteral("x")), QStringLiteral("PRESERVE"));
    EXPECT_EQ(NextPreserveName(QStringLiteral("{$IFDEF PRESERVE}{$ifdef preserve_1}")), QStringLiteral("PRESERVE_2"));
    EXPECT_EQ(NextPreserveName(QStringLiteral("{$IFDEF PRESERVE}{$IFDEF PRESERVE_2}")), QStringLiteral("PRESERVE_1"));

    EXPECT_EQ(AppendPreserveBlock(QStringLiteral("x {$IFDEF A}y{$ENDIF A}"), QStringLiteral("z")),
              QStringLiteral("z{$IFDEF PRESERVE}x {$IFDEF A}y{$ENDIF A}{$ENDIF PRESERVE}"));
    // Nothing stands outside the conditional block here, so no preserve block is added and only
    // the second text comes back.
    EXPECT_EQ(AppendPreserveBlock(QStringLiteral("{$IFDEF A}y{$ENDIF A}"), QStringLiteral("z")), QStringLiteral("z"));

    const QString code = QStringLiteral("select 1\r\n{$IFDEF A}from t{$ENDIF A}");
    // The line variant turns a lone LF into CR LF and puts the directives on lines of their own. A
    // final break in the old text is neither added nor doubled.
    EXPECT_EQ(AppendPreserveBlockLines(code, QStringLiteral("old\nbody")),
              QStringLiteral("old\r\nbody{$IFDEF PRESERVE}\r\n") + code + QStringLiteral("\r\n{$ENDIF PRESERVE}\r\n"));
    EXPECT_EQ(AppendPreserveBlockLines(code, QStringLiteral("old\r\n")),
              QStringLiteral("old\r\n{$IFDEF PRESERVE}\r\n") + code + QStringLiteral("\r\n{$ENDIF PRESERVE}\r\n"));
    EXPECT_EQ(AppendPreserveBlockLines(QStringLiteral("plain"), QStringLiteral("old")), QStringLiteral("old"));
    // A preserved text processed with the preserve name defined gives the text back.
    const QString merged = AppendPreserveBlock(QStringLiteral("x {$IFDEF A}y{$ENDIF A}"), QStringLiteral("z"));
    // PRESERVE keeps "x " and the inner block, A then keeps "y", which gives "z" + "x " + "y".
    EXPECT_EQ(ProcessConditionalText(merged, QStringLiteral("PRESERVE;A")), QStringLiteral("zx y"));
}
