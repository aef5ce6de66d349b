/*
 * Exercises one data type at a time, bound to an owner object in a dictionary whose target is
 * "testdb". Each test builds its own model and asks it for a fresh type. The type is then changed
 * through setters, through properties by name or by direct writes to fields, and the results are
 * read back. Direct writes put the type into states that its setters would have adjusted, so that
 * the checks have something to find. Messages from a check go to a sink that outlives the call,
 * and without a sink an error arrives as an exception.
 */
#include "DictionaryTestClasses.h"

#include "model/zDataType.h"

namespace {

// A column-like owner of a data type inside a data dictionary of the test target.
struct dt_test_Model {
    // Declared before any type that a test makes, so the dictionary is destroyed after the types
    // that point to its owner object.
    TBRNDataDictionary dd;
    TBRNDatabaseObject* owner = nullptr;
    dt_test_Model()
    {
        dd.SetDBID("testdb");
        owner = static_cast<TBRNDatabaseObject*>(dd.AddNew(ClassOf<TDDTestDomain>()));
    }
    std::unique_ptr<TBRNDataType> Make() { return std::make_unique<TBRNDataType>(owner); }
};

// The three lists grow together, so the same index in each belongs to the same message.
struct dt_test_Sink {
    QStringList messages;
    QList<int> levels;
    QList<TBRNNamedObject*> objects;
    TBRNModelMessageEvent Event()
    {
        // The callback holds a bare pointer to the sink, so it must not be called after the sink
        // is gone.
        return [this](TBRNPersistent*, int level, TBRNNamedObject* object, const QString& text) {
            levels << level;
            objects << object;
            messages << text;
        };
    }
};

} // namespace

using DataType = DictionaryTest;

TEST_F(DataType, NewTypeTakesTheDefaultDefinition)
{
    dt_test_Model m;
    auto dt = m.Make();
    EXPECT_EQ(dt->ListName, "VARCHAR");
    EXPECT_EQ(dt->Length, "50");
    EXPECT_EQ(dt->Seed, 1);
    EXPECT_EQ(dt->Increment, 1);
    EXPECT_EQ(dt->GetPropertyValue("PhysName"), "VARCHAR(50)");
    EXPECT_EQ(dt->GetPhysicalText(), "VARCHAR(50)");

    // Without an owner there is no list of definitions to consult: the length stays "0" instead of
    // the default "50", and even the made-up type "NOPE" passes validation.
    TBRNDataType loose(nullptr);
    EXPECT_EQ(loose.ListName, "");
    EXPECT_EQ(loose.Length, "0");
    EXPECT_EQ(loose.GetPropertyAccess("Length"), 0);
    EXPECT_NO_THROW(loose.ValidatePropertyValue("DataType", "NOPE"));
    EXPECT_TRUE(loose.Check(0));
}

TEST_F(DataType, SettingTheTypeResolvesSynonymsAndResetsValues)
{
    dt_test_Model m;
    auto dt = m.Make();
    dt->SetDataType("character varying");
    EXPECT_EQ(dt->ListName, "VARCHAR");
    // A name that matches no definition or synonym is kept as written, and the cached physical
    // name becomes empty.
    dt->SetDataType("Whatever");
    EXPECT_EQ(dt->ListName, "Whatever");
    EXPECT_EQ(dt->PhysNameCache, "");

    dt->SetDataType("VARCHAR");
    dt->SetLength("20");
    // Writing the type it already has is no change, so the length 20 survives. Only a real change
    // resets the values.
    dt->SetPropertyValue("DataType", "VARCHAR");
    EXPECT_EQ(dt->Length, "20");
    dt->SetPropertyValue("Seed", "7");
    dt->SetPropertyValue("Expression", "x");
    // Changing to DECIMAL replaces the length 20 with the default 10, sets precision 2, puts the
    // seed back from 7 to 1 and empties the expression, which gives DECIMAL(10,2).
    dt->SetPropertyValue("DataType", "DECIMAL");
    EXPECT_EQ(dt->Length, "10");
    EXPECT_EQ(dt->Precision, 2);
    EXPECT_EQ(dt->Seed, 1);
    EXPECT_EQ(dt->Expression(), "");
    EXPECT_EQ(dt->GetPropertyValue("PhysName"), "DECIMAL(10,2)");
}

TEST_F(DataType, PropertiesByName)
{
    dt_test_Model m;
    auto dt = m.Make();
    struct Case {
        const char* name;
        const char* written;
        const char* read;
    };
    // The rows run on one object, so values build up. Numbers are read from the front of the text:
    // "-3abc" gives -3 and "x" gives 0. For switches "yes" counts in either case, while "1" and
    // "true" read back as "No". An unknown name is ignored on writing and reads as empty.
    const Case cases[] = {
        {"Precision", "-3abc", "-3"}, {"Seed", "x", "0"},           {"Increment", "+5", "5"},
        {"AutoNumber", "yes", "Yes"}, {"AutoNumber", "1", "No"},    {"Unsigned", "YES", "Yes"},
        {"ZeroFill", "true", "No"},   {"Items", "'a','b'", "'a','b'"}, {"Length", "MAX", "MAX"},
        {"Collation", "de_DE", "de_DE"}, {"RecordElements", "a int", "a int"}, {"Unknown", "x", ""},
    };
    for (const Case& c : cases) {
        dt->SetPropertyValue(c.name, c.written);
        EXPECT_EQ(dt->GetPropertyValue(c.name), c.read) << c.name;
    }
    // The physical name is derived, so writing it has no effect. It shows MAX because the Length
    // row above left that value behind.
    dt->SetPropertyValue("PhysName", "ignored");
    EXPECT_EQ(dt->GetPropertyValue("physname"), "VARCHAR(MAX)");
}

// The expected values are 0 where the definition of the current type takes the property, 1 where
// it does not but another definition in the list does, and 2 where no definition does. They follow
// the current type, so they change with SetDataType.
TEST_F(DataType, PropertyAccessByCapability)
{
    dt_test_Model m;
    auto dt = m.Make();
    // VARCHAR takes a length; no definition of the list takes "%SUBTYPE".
    EXPECT_EQ(dt->GetPropertyAccess("Length"), 0);
    EXPECT_EQ(dt->GetPropertyAccess("Unsigned"), 1);
    EXPECT_EQ(dt->GetPropertyAccess("SubType"), 2);
    EXPECT_EQ(dt->GetPropertyAccess("Description"), 0);
    dt->SetDataType("INTEGER");
    EXPECT_EQ(dt->GetPropertyAccess("length"), 1);
    EXPECT_EQ(dt->GetPropertyAccess("Unsigned"), 0);
    EXPECT_EQ(dt->GetPropertyAccess("AutoNumber"), 0);
}

TEST_F(DataType, ValidatePropertyValue)
{
    dt_test_Model m;
    auto dt = m.Make();
    // Turns a raised exception into its text, so an empty result means that the value was
    // accepted.
    auto message = [&](const char* property, const char* value) -> QString {
        try {
            dt->ValidatePropertyValue(property, value);
        } catch (const EBRNException& e) {
            return e.Message();
        }
        return QString();
    };
    // The maximum of 255 is itself allowed and 256 is the first length refused. MAX passes
    // although it is no number.
    EXPECT_EQ(message("Length", "255"), "");
    EXPECT_EQ(message("Length", "256"), "Length for data type \"VARCHAR\" exceeds max length.");
    EXPECT_EQ(message("Length", "0"), "Length is required for data type \"VARCHAR\".");
    EXPECT_EQ(message("Length", "MAX"), "");
    EXPECT_EQ(message("DataType", "varchar2"), "Data type \"varchar2\" does not exist in list of data types.");
    EXPECT_EQ(message("DataType", "CHAR"), "");
    dt->SetDataType("DECIMAL");
    EXPECT_EQ(message("Precision", "-1"), "Precision may not be less than zero.");
    EXPECT_EQ(message("Length", "10,2"), "Length \"10,2\" of data type \"DECIMAL\" holds a precision as well; "
                                         "write the length alone and the precision as the precision.");
    // Zero passes for DECIMAL but is refused for INTEGER below, so the rule depends on the current
    // type.
    EXPECT_EQ(message("Increment", "0"), "");
    dt->SetDataType("INTEGER");
    EXPECT_EQ(message("Increment", "0"), "Increment can not be zero for data type \"INTEGER\".");
    dt->SetDataType("ENUM");
    // Items made of blanks only count as no items.
    EXPECT_EQ(message("Items", "  "), "At least one item is required for data type \"ENUM\".");
}

TEST_F(DataType, CheckCorrectsWhatTheDefinitionCannotHold)
{
    dt_test_Model m;
    auto dt = m.Make();
    // Five values that VARCHAR cannot hold. The expected messages come in the order of the checks,
    // which is not the order of these lines.
    dt->Unsigned = true;
    dt->ZeroFill = true;
    dt->AutoNumber = true;
    dt->Precision = 3;
    dt->SetItems("x");
    dt_test_Sink sink;
    // The result is true although five messages were reported, because each of them was also
    // corrected.
    EXPECT_TRUE(dt->Check(0, sink.Event()));
    EXPECT_EQ(sink.messages,
              QStringList({"Unsigned not allowed for data type \"VARCHAR\". Unsigned set to false.",
                           "Zerofill not allowed for data type \"VARCHAR\". Zerofill set to false.",
                           "Identity not allowed for data type \"VARCHAR\". Identity set to false.",
                           "No precision allowed for data type \"VARCHAR\". Precision set to zero.",
                           "No items allowed for data type \"VARCHAR\". Items deleted."}));
    // Messages name the owner of the type as the object concerned, not the type itself.
    EXPECT_EQ(sink.objects.first(), m.owner);
    EXPECT_FALSE(dt->Unsigned || dt->ZeroFill || dt->AutoNumber);
    EXPECT_EQ(dt->Precision, 0);
    EXPECT_EQ(dt->Items(), "");

    // Without a sink the first error raises and its correction does not happen.
    dt->Unsigned = true;
    EXPECT_THROW(dt->Check(0), EBRNException);
    EXPECT_TRUE(dt->Unsigned);
}

TEST_F(DataType, CheckMessagesByDefinition)
{
    struct Case {
        const char* type;
        const char* length;
        QStringList messages;
        // Rows that leave the precision out get zero.
        int precision = 0;
    };
    const Case cases[] = {
        // A length text and a precision that together describe one type are
        // one mistake; a scale beyond the precision the target refuses.
        {"DECIMAL", "10,2",
         {"Length \"10,2\" of data type \"DECIMAL\" holds a precision as well; write the length alone and the "
          "precision as the precision."},
         2},
        {"DECIMAL", "10", {}, 2},
        {"DECIMAL", "2", {"Precision 5 of data type \"DECIMAL\" is greater than its length 2."}, 5},
        {"VARCHAR", "10)", {"Length \"10)\" is no length that data type \"VARCHAR\" can take."}},
        {"VARCHAR", "MAX", {}},
        {"VARCHAR", "0", {"Length is required for data type \"VARCHAR\"."}},
        {"CHAR", "0", {}},
        {"VARCHAR", "300", {"Length for data type \"VARCHAR\" exceeds max length."}},
        {"VARCHAR", "-2", {"Length may not be less than zero."}},
        {"INTEGER", "4", {"No length allowed for data type \"INTEGER\". Length set to zero."}},
        {"ENUM", "0", {"At least one item is required for data type \"ENUM\"."}},
    };
    for (const Case& c : cases) {
        // Check may change the type it looks at, so each row starts with a new model.
        dt_test_Model m;
        auto dt = m.Make();
        // The fields are written directly because SetDataType would put the defaults of the type
        // in place of the values under test.
        dt->ListName = c.type;
        dt->Length = c.length;
        dt->Precision = c.precision;
        dt_test_Sink sink;
        dt->Check(0, sink.Event());
        EXPECT_EQ(sink.messages, c.messages) << c.type << " " << c.length;
    }
}

TEST_F(DataType, CheckConvertsAnUnknownType)
{
    dt_test_Model m;
    auto dt = m.Make();
    // The list of this target has no NVARCHAR, so Check moves the type to VARCHAR and reports
    // nothing above a warning.
    dt->ListName = "NVARCHAR";
    dt_test_Sink sink;
    dt->Check(0, sink.Event());
    EXPECT_EQ(dt->ListName, "VARCHAR");
    for (int level : sink.levels)
        EXPECT_EQ(level, mlWarning);

    // With an empty list there is nothing to convert to. That error is raised even though a sink
    // is listening.
    m.dd.DataTypes->clear();
    EXPECT_THROW(dt->Check(0, sink.Event()), EBRNException);
}

TEST_F(DataType, Element)
{
    dt_test_Model m;
    auto dt = m.Make();
    dt->ListName = "INTEGER";
    dt->Length = "0";
    // A length of "0" and a precision of zero leave no tags, while seed and increment are written
    // even at 1.
    EXPECT_EQ(dt->WriteElement(), "\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n<SD>1</SD>\r\n<INC>1</INC>\r\n</DT>");

    dt->ListName = "ENUM";
    dt->SetItems("'a&b','<c>'");
    dt->Length = "MAX";
    dt->Precision = 2;
    dt->Seed = 5;
    dt->Increment = -1;
    dt->Unsigned = dt->ZeroFill = dt->AllowZeroLength = dt->AutoNumber = true;
    dt->SetExpression("a+b");
    dt->SetCharacterSet("UTF8");
    dt->SetCollation("C");
    dt->SetSubType("1");
    dt->SetSegmentSize("80");
    dt->SetDTOptions("o");
    dt->SetArrayOptions("[1:2]");
    // Record elements are not part of the element text, so the type read back below has none.
    dt->SetRecordElements("not stored");
    // The argument does not change the tag, which remains DT.
    const QString text = dt->WriteElement("IGNORED");
    EXPECT_TRUE(text.startsWith("\r\n<DT>\r\n<DTLISTNAME>ENUM</DTLISTNAME>\r\n<LE>MAX</LE>\r\n<PR>2</PR>"));

    TBRNDataType read(m.owner);
    read.ReadProperties(text);
    // Writing what was read must give the same text again, including the escaped characters in the
    // items.
    EXPECT_EQ(read.WriteElement(), text);
    EXPECT_EQ(read.Items(), "'a&b','<c>'");
    EXPECT_EQ(read.RecordElements(), "");
    EXPECT_EQ(read.PhysNameCache, "ENUM('a&b','<c>')");

    // A new type on this owner starts with length "50", but reading an element without a length
    // leaves "0". Absent tags therefore do not keep earlier values. The text "abc" as a precision
    // gives 0.
    TBRNDataType defaults(m.owner);
    defaults.ReadProperties("<DT><DTLISTNAME>X</DTLISTNAME><UNS>yes</UNS><PR>abc</PR></DT>");
    EXPECT_EQ(defaults.ListName, "X");
    EXPECT_TRUE(defaults.Unsigned);
    EXPECT_EQ(defaults.Precision, 0);
    EXPECT_EQ(defaults.Length, "0");
    EXPECT_EQ(defaults.Seed, 1);
}
