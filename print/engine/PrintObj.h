#pragma once
// The base of every element of a print description that prints or
// computes something: the data sets its codes name, the document's
// variables and page marks, the page canvas, the text-template table, its
// print kind, copies and font; and the expansion of an element text.
//
// Expansion (ExpandText) replaces codes by values: F.<field>.F and
// P.<field>.P the printed text of a master or parameter field, FN.<field>.FN
// and PN.<field>.PN their display labels, V.<name>.V a variable. Then one
// template function may turn the whole text into its result: InWords,
// TextTemplate, FormatDate, TransXMLwithXSL (tried in this order), else
// CyrToLatin and then GetWPForBlank. Then the element's transliteration, "#lsp" as a blank and
// the StrFunc_ string functions.
//
// A value put in by a code is data: a call, "#lsp" or a string function is
// read only where the description's own text writes it. A value that looks
// like a call prints as it stands; a value inside a call's argument stays
// inside that argument; a result made from values is not read again.

#include "GlobalUCompression.h"
#include "PrintDocFuncs.h"
#include "PrintTextTarget.h"
#include "QorPage.h"
#include "lumeno_global.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DataSet;
class Field;
class TValueText;

namespace Internal::PrintObjImpl {
struct ExpandBuffer;
}

// The field a code named when it was last looked up in a data set; valid
// while that data set's fields stay as they were.
struct TFieldLookup {
  const DataSet* owner = nullptr;
  int fieldsVersion = -1;
  Field* field = nullptr;
};

// Where an element's texts and drawing go; nothing owned.
struct TPrintContext {
  DataSet* master = nullptr;
  DataSet* params = nullptr;
  TPrintVariables* variables = nullptr;
  QStringList* marks = nullptr;
  QorPageCanvas* canvas = nullptr;
  DataSet* templates = nullptr;
  // The most a stored blob (a picture, a file) is inflated to
  // (MaxInflatedSize unless a caller sets less).
  qint64 inflatedBound = MaxInflatedSize;
};

enum TPrintKind : int { pkHeader = 0, pkFooter = 1, pkData = 2, pkOnNewPage = 3, pkPageHeader = 4, pkPageFooter = 5 };

class LUMENO_EXPORT TPrintObj {
public:
  explicit TPrintObj(const TPrintContext& context);
  virtual ~TPrintObj();
  TPrintObj(const TPrintObj&) = delete;
  TPrintObj& operator=(const TPrintObj&) = delete;

  // Draws the element at the canvas's current position.
  virtual void PrintToReport() = 0;
  // Writes the element into a text output: a list of lines or a rich
  // document (PrintTextTarget.h).
  virtual void PrintToText(TTextTarget target) = 0;

  // Expands codes and template functions in place; blanksOnly selects the
  // trimming (blanks only, or every character up to U+0020).
  void ExpandText(QString& text, bool blanksOnly) const;
  // The same expansion with the values held apart from what the text itself
  // writes (ValueText.h): for a text that becomes a path, an address or a
  // command, where each value must stay in its own place.
  TValueText ExpandValues(const QString& text, bool blanksOnly) const;
  // The printed text of a field: its OnGetText text, else its value under
  // its display format (a null value as zero), else its value; every CR LF
  // becomes " #np ".
  static QString FieldText(const Field& field);

  // ShowInCopies: the integers among the pieces separated by ",".
  void SetCopies(const QString& text);
  bool InCopy(int copy) const;
  // The canvas's new line, then a new page when the line is at or below
  // the page's bottom limit.
  void NewLine();
  // Puts the element's font on the canvas.
  void ApplyFont() const;
  // Stores the canvas's current line (y less the line height, and y) as the
  // page mark of that name.
  void MarkCurrentLine(const QString& name) const;

  const TPrintContext& context() const { return context_; }
  int printKind = pkData;
  int textTransformType = 0;
  QorPageFont font;

protected:
  TPrintContext context_;

private:
  // One piece of a text: a code or plain text, and whether it touches the next.
  struct TPiece {
    qsizetype begin = 0;
    qsizetype length = 0;
    bool glued = true;
    // A complete code: its letter (F, P or V; 0 for text), whether it asks
    // for the label (FN, PN) and where its name stands in the source.
    char16_t letter = 0;
    bool label = false;
    qsizetype nameBegin = 0;
    qsizetype nameLength = 0;
    // The field a code names, as last found in the data set it was looked
    // up in (found again when that data set's fields change).
    mutable TFieldLookup lookup;
  };
  // A text cut into pieces: the trimmed source and its pieces; plain when
  // it stands as it is.
  struct TSplit {
    QString source;
    bool plain = false;
    QList<TPiece> pieces;
  };
  TSplit SplitPieces(const QString& text, bool blanksOnly) const;
  // Replaces the codes of text into buffer; false when text needs no more
  // than it has (then it holds the result).
  bool ExpandPieces(QString& text, bool blanksOnly, Internal::PrintObjImpl::ExpandBuffer& buffer) const;
  // The calls, "#lsp" and string functions the text itself writes.
  void FinishExpansion(TValueText& held) const;
  const TSplit& SplitOf(const QString& text, bool blanksOnly) const;

  std::optional<QList<int>> copies_;
  // Elements expand the same few texts for every row (a text box each of its
  // words): their cuts are kept, per blanks-only flag.
  mutable QHash<QString, TSplit> splits_[2];
  // The cut used last (most elements expand one text again and again); it
  // points into splits_ and is forgotten whenever splits_ changes.
  mutable const TSplit* lastSplit_ = nullptr;
  mutable QString lastText_;
  mutable bool lastBlanksOnly_ = false;
};

// True when the text is a template-function call and output then holds its
// result (exposed for the tests and the designer's preview).
LUMENO_EXPORT bool EvaluateTemplateFunction(const QString& text, const TPrintContext& context, QString& output);
// The same over a text with values held apart: only a call the text itself
// writes is evaluated, each value fills the argument it stands in, and a
// result made from values (or fetched from outside) is held as a value.
LUMENO_EXPORT bool EvaluateTemplateFunction(TValueText& held, const TPrintContext& context);
