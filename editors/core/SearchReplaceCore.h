// Searching and replacing text in the properties of the model's objects: the
// scope (which properties of which kinds), the matcher, the hits and the
// replacement run, without widgets.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBRNDatabaseSettings;
class TBRNNamedObject;

// The settings of the search dialog; the main window keeps them between runs.
struct TSearchSettings {
    QString SearchText;
    QString ReplaceText;
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool RegEx = false;
    // Comma text of the property keys the user unchecked.
    QString UnselectedScope;
    // Built when the dialog closes with OK: the checked keys and captions, in tree order.
    QStringList SelectedKeys;
    QStringList SelectedCaptions;
};

// One row of the scope tree: a property of a kind.
struct TSearchScopeProperty {
    QString Caption;
    QString Key; // kind display name, "_" and the property name
};
struct TSearchScopeKind {
    QString Caption;
    QList<TSearchScopeProperty> Properties;
};
// The scope tree for a target; kinds and properties the target does not
// support are left out (without settings every switch counts as on).
QList<TSearchScopeKind> BuildSearchScope(const TBRNDatabaseSettings* settings);

// One hit of a search.
struct TBRNSearchReplaceObject {
    TBRNNamedObject* Object = nullptr; // borrowed
    bool Selected = true;
    QString ep_objecttype; // kind display name
    QString ep_objectname; // where it was found
    QString ep_propname;   // the property searched
    QString ep_displaytext; // the text with each hit in "<BOLD>" ... "</BOLD>"
};
using TSearchHits = std::vector<TBRNSearchReplaceObject>;

// The matcher of one run: the pattern is compiled once. A pattern that does
// not compile raises ERegExError on construction.
class TTextSearcher {
public:
    TTextSearcher(const QString& search, const QString& replace, bool caseSensitive, bool wholeWords, bool regEx);
    // Whether the text holds a hit; NewText gets the text with the hits
    // replaced (Replace) or wrapped in bold tags. In plain mode a replacement
    // that leaves the text as it was is no hit.
    bool Run(const QString& text, bool replace, QString& newText) const;

private:
    QString m_search;
    QString m_replace;
    Qt::CaseSensitivity m_cs;
    bool m_wholeWords;
    bool m_regEx;
    QRegularExpression m_re;
};

// "Found in" text of an object.
QString SearchFoundInText(const TBRNNamedObject* object);

// Searches every object for every key; hits go to Results (when given) and
// to the sink (object, tagged text) when given. Returns the number of hits.
int SearchObjects(const TTextSearcher& searcher, const QList<TBRNNamedObject*>& objects, const QStringList& keys,
                  TSearchHits* results,
                  const std::function<void(TBRNNamedObject* object, const QString& taggedText)>& sink);

// The outcome of a replace run.
struct TReplaceOutcome {
    int Processed = 0;          // selected hits
    int Changed = 0;            // properties written
    QStringList Refused;        // "<Found in>: <message>" for every refused value
};
// Replaces in every selected hit, in list order. BeforeChange is called with
// each object before it is written (undo). A name that the model refuses is
// skipped and reported in the outcome.
TReplaceOutcome ReplaceInResults(const TTextSearcher& searcher, TSearchHits& hits,
                                 const std::function<void(TBRNNamedObject* object)>& beforeChange);

// Sorts the hits by a column (0 selected, 1 type, 2 found in, 3 details).
void SortSearchHits(TSearchHits& hits, int column, bool descending);

// Cuts a tagged text into pieces: (text, bold) in order.
QList<QPair<QString, bool>> SplitBoldPieces(const QString& tagged);
