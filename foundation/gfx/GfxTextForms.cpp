#include "foundation/gfx/GfxTextForms.h"

#include "foundation/gfx/Colors.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

namespace {

const QString kTextFormsSeparators = QStringLiteral(",;");

// Every field of a text form, trimmed; an empty text has no fields.
QStringList textforms_fields(const QString& text)
{
    QStringList fields;
    if (text.isEmpty())
        return fields;
    int pos = 1;
    while (pos <= text.size()) {
        fields << NextDelimitedField(text, pos, kTextFormsSeparators).trimmed();
    }
    // A text that ends with a separator has an empty last field.
    if (kTextFormsSeparators.contains(text.back()))
        fields << QString();
    return fields;
}

int textforms_number(const QString& field, const char* what)
{
    bool ok = false;
    const int v = field.toInt(&ok);
    if (!ok)
        throw EGfxConvertError(QStringLiteral("'%1' is not a valid %2").arg(field, QLatin1String(what)));
    return v;
}

int textforms_ranged(const QString& field, int maxValue, const char* what)
{
    const int v = textforms_number(field, what);
    if (v < 0 || v > maxValue)
        throw EGfxConvertError(QStringLiteral("'%1' is not a valid %2").arg(field, QLatin1String(what)));
    return v;
}

} // namespace

QString NextDelimitedField(const QString& text, int& position, const QString& separators)
{
    const int start = std::max(position, 1) - 1;
    int i = start;
    while (i < text.size() && !separators.contains(text.at(i)))
        ++i;
    position = i + 2; // behind the separator (or past the end)
    return text.mid(start, i - start);
}

QString FontStyleToLetters(TFontStyles style)
{
    QString s;
    if (style & fsBold)
        s += QLatin1Char('B');
    if (style & fsItalic)
        s += QLatin1Char('I');
    if (style & fsUnderline)
        s += QLatin1Char('U');
    if (style & fsStrikeOut)
        s += QLatin1Char('S');
    return s;
}

TFontStyles LettersToFontStyle(const QString& letters)
{
    TFontStyles st = 0;
    if (letters.contains(QLatin1Char('B'), Qt::CaseInsensitive))
        st |= fsBold;
    if (letters.contains(QLatin1Char('I'), Qt::CaseInsensitive))
        st |= fsItalic;
    if (letters.contains(QLatin1Char('U'), Qt::CaseInsensitive))
        st |= fsUnderline;
    if (letters.contains(QLatin1Char('S'), Qt::CaseInsensitive))
        st |= fsStrikeOut;
    return st;
}

TFontStyles TextToFontStyle(const QString& text)
{
    TFontStyles st = 0;
    if (text.contains(QLatin1String("bold")))
        st |= fsBold;
    if (text.contains(QLatin1String("italic")))
        st |= fsItalic;
    if (text.contains(QLatin1String("underline")))
        st |= fsUnderline;
    if (text.contains(QLatin1String("strikeout")))
        st |= fsStrikeOut;
    return st;
}

QString FontToText(const TFont& font)
{
    return font.Name + QLatin1Char(',') + QString::number(font.Size) + QLatin1Char(',') +
           FontStyleToLetters(font.Style) + QLatin1Char(',') + QString::number(int(font.Pitch)) +
           QLatin1Char(',') + ColorToString(font.Color) + QLatin1String(",0");
}

void TextToFont(const QString& text, TFont& font)
{
    const QStringList f = textforms_fields(text);
    TFont result = font;
    if (f.size() > 0 && !f[0].isEmpty())
        result.Name = f[0];
    if (f.size() > 1) {
        bool ok = false;
        const int size = f[1].toInt(&ok);
        if (ok)
            result.Size = size;
    }
    if (f.size() > 2)
        result.Style = LettersToFontStyle(f[2]);
    if (f.size() > 3) {
        bool ok = false;
        const int pitch = f[3].toInt(&ok);
        if (ok && pitch >= fpDefault && pitch <= fpFixed)
            result.Pitch = TFontPitch(pitch);
    }
    if (f.size() > 4 && !f[4].isEmpty())
        result.Color = StringToColor(f[4]);
    font = result;
}

QString PenToText(const TPen& pen)
{
    return QStringLiteral("%1,%2,%3,%4").arg(int(pen.Style)).arg(pen.Width).arg(int(pen.Mode)).arg(pen.Color);
}

void TextToPen(const QString& text, TPen& pen)
{
    const QStringList f = textforms_fields(text);
    auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    TPen result;
    result.Style = TPenStyle(textforms_ranged(field(0), psInsideFrame, "pen style"));
    result.Width = textforms_number(field(1), "pen width");
    result.Mode = TPenMode(textforms_ranged(field(2), pmNotXor, "pen mode"));
    result.Color = textforms_number(field(3), "colour");
    pen = result;
}

QString BrushToText(const TBrush& brush)
{
    return QStringLiteral("%1,%2").arg(int(brush.Style)).arg(brush.Color);
}

void TextToBrush(const QString& text, TBrush& brush)
{
    const QStringList f = textforms_fields(text);
    auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    TBrush result;
    result.Style = TBrushStyle(textforms_ranged(field(0), bsDiagCross, "brush style"));
    result.Color = textforms_number(field(1), "colour");
    brush = result;
}

QString FontStyleToCSSStyle(TFontStyles style)
{
    return (style & fsItalic) ? QStringLiteral("italic") : QStringLiteral("normal");
}

QString FontStyleToCSSWeight(TFontStyles style)
{
    return (style & fsBold) ? QStringLiteral("bold") : QStringLiteral("normal");
}

QString FontStyleToCSSDecoration(TFontStyles style)
{
    const bool u = style & fsUnderline;
    const bool s = style & fsStrikeOut;
    if (u && s)
        return QStringLiteral("underline,line-through");
    if (u)
        return QStringLiteral("underline");
    if (s)
        return QStringLiteral("line-through");
    return QStringLiteral("none");
}

void SetContrastFontColor(TFont& font, TColor background, bool asLink, bool underline)
{
    if (ContrastTextColor(background) == clWhite)
        font.Color = clWhite;
    else
        font.Color = asLink ? TColor(0xF48542) : clBlack;
    if (underline)
        font.Style |= fsUnderline;
}

bool ApplyMainFont(TFont& font, const TFont& mainFont)
{
    if (FontToText(font) == FontToText(mainFont))
        return false;
    const TFont before = font;
    font.Name = mainFont.Name;
    font.Size = mainFont.Size;
    return !(font == before);
}

void GetIconTitleFont(TFont& font)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QFont qf = QGuiApplication::font();
    font.Name = qf.family();
    const int pt = qf.pointSize();
    if (pt > 0)
        font.Size = pt;
    TFontStyles st = 0;
    if (qf.weight() >= QFont::Bold)
        st |= fsBold;
    if (qf.italic())
        st |= fsItalic;
    if (qf.underline())
        st |= fsUnderline;
    if (qf.strikeOut())
        st |= fsStrikeOut;
    font.Style = st;
    font.Pitch = QFontInfo(qf).fixedPitch() ? fpFixed : fpDefault;
}
