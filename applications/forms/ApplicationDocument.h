#pragma once
// The model behind an application form: the values of its fields and its
// tables, written as a stored application document (SaveToXML) and read
// back (LoadFromXML) without any widget.
//
// A document kind is described by an ordered list of element descriptions: the
// element's path below the root, its attributes (each with a value kind)
// and what the element holds besides (a month table as MonthList, rows of
// a table, the children table, an attached document as its text). Writing
// follows the descriptions' order exactly; reading finds each element by name
// among its parent's children (the first of that name) and leaves the
// fields of a missing element as they are.
//
// Values are kept by key "path@attr": list indexes and three-state
// answers as int, check boxes as bool, dates as QDate (null: no date),
// texts as QString.

#include "quillon_global.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class MemDataSet;
class QorXmlNode;

enum class TStoredValueKind {
  Index,      // 0-based list index; defaultIndex when missing
  Check,      // "True" / "False"
  Tri,        // "1", "0", "9"
  Date,       // day serial; left out when empty
  Text,       // as typed; defaultText when missing
  IdKind,     // identifier kind of a person: written 0 or 2, read 0, 2 or none (-1); defaultIndex when missing
  RequestKind // requester kind (the ID of a kind 7 row, 0 none): written ID - 1, read by RequesterKindFromStored
};

struct QUILLON_EXPORT TStoredAttrRule {
  QString name;
  TStoredValueKind kind = TStoredValueKind::Text;
  int defaultIndex = 0;
  QString defaultText;
  // Synchronising with the base document leaves the value as the form holds it.
  bool keptOnSynch = false;
};

enum class TElementContent {
  None,
  MonthList,    // a MonthList child with Row1, Row2 ... of `table`
  NumberedRows, // Row1, Row2 ... of `table` directly in the element
  Rows,         // one `rowName` child per row of `table` (read: every child)
  BankText      // the attached document (Base64) of `table` as the element's text
};

struct QUILLON_EXPORT TElementDescription {
  QString path; // "Declaration/Anketa"
  QList<TStoredAttrRule> attrs;
  TElementContent content = TElementContent::None;
  QString table;   // the table (or attachment) name of the content
  QString rowName; // for Rows
  // Synchronising leaves the whole element (values and content) as it is.
  bool keptOnSynch = false;
  // A document without the element is refused as failed where it is reached.
  bool required = false;
  // The table is emptied when the element is missing from a parent that is there.
  bool emptiedWithParent = false;
};

// Builders of the descriptions of the three kinds.
inline TStoredAttrRule StoredAttr(const char* name, TStoredValueKind kind = TStoredValueKind::Text,
                                  int defaultIndex = 0, const char* defaultText = "")
{
  return TStoredAttrRule{QString::fromLatin1(name), kind, defaultIndex, QString::fromUtf8(defaultText)};
}
// The same, kept as the form holds it while synchronising.
inline TStoredAttrRule KeptAttr(const char* name, TStoredValueKind kind = TStoredValueKind::Text, int defaultIndex = 0,
                                const char* defaultText = "")
{
  TStoredAttrRule rule = StoredAttr(name, kind, defaultIndex, defaultText);
  rule.keptOnSynch = true;
  return rule;
}
inline TElementDescription ElementDescription(const char* path, QList<TStoredAttrRule> attrs,
                                              TElementContent content = TElementContent::None, const char* table = "",
                                              const char* rowName = "")
{
  return TElementDescription{QString::fromLatin1(path), std::move(attrs), content, QString::fromLatin1(table),
                             QString::fromLatin1(rowName)};
}
// The certificate element every kind starts with (DateSaved and TimeSaved
// are added when written).
QUILLON_EXPORT TElementDescription CertDescription();

// How a load ended.
enum class TLoadOutcome { Loaded, Empty, WrongFormat, Failed };

class QUILLON_EXPORT TApplicationDocument {
public:
  TApplicationDocument(QString rootName, QList<TElementDescription> descriptions);
  virtual ~TApplicationDocument();

  const QString& RootName() const { return rootName_; }
  const QList<TElementDescription>& Descriptions() const { return descriptions_; }

  // Values.
  QVariant Value(const QString& path, const QString& attr) const;
  void SetValue(const QString& path, const QString& attr, const QVariant& value);
  // The tables by name (month tables, rows, children).
  MemDataSet* Table(const QString& name) const;
  // Attached documents (Base64) by name.
  QString Attachment(const QString& name) const { return attachments_.value(name); }
  void SetAttachment(const QString& name, const QString& base64) { attachments_[name] = base64; }

  // The stored document's text. stamp: DateSaved and TimeSaved are now;
  // otherwise they repeat the values of the last load (0 when none).
  QString SaveToXML(bool stamp) const;
  // Reads a stored document. Empty: nothing. Another root (compared without
  // case): WrongFormat, nothing read. An error stops reading where it
  // happened (what was read stays): Failed, with *error the error's text.
  // synchronising: the values and elements marked keptOnSynch, and every
  // attached document, stay as they are.
  TLoadOutcome LoadFromXML(const QString& xml, QString* error = nullptr, bool synchronising = false);
  // Reloads the base document, refreshing what the main program's data
  // supplies and keeping what the user added; by default a synchronising load.
  virtual TLoadOutcome Synchronise(const QString& baseXml, QString* error = nullptr);

  // Attaches a file as the bank document of a page (1 circumstances, 2
  // changes): BankDocFileName of that page's Bank becomes the file's name
  // without its folder. A file above the limit raises and changes nothing.
  void AttachBankDocument(int page, const QString& fileName);
  static QString BankPath(int page);
  static QString BankAttachment(int page);

  // The ID a new child row takes: one above the highest ID of the table.
  int NextChildId() const { return nextChildId_; }

  // The clock of stamped saves (tests fix it).
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

  double DateSaved() const { return dateSaved_; }
  double TimeSaved() const { return timeSaved_; }

  // The messages of a failed or refused load.
  static QString WrongFormatMessage();
  static QString LoadFailedMessage();
  static QString LoadFailedDetails(const QString& error);

protected:
  // Adds a table of the model (the descriptions name it).
  MemDataSet* AddTable(const QString& name, std::unique_ptr<MemDataSet> table);
  // After an element's attributes were read: the declared account's bank
  // name is filled in from its BIC when none was stored.
  virtual void AfterElementRead(const TElementDescription& description, const QorXmlNode* element);
  // Adds the children table "Children": ID (the next number on a new row),
  // the child's columns (ChildNumber after FlagEGNName when asked, with the
  // narrower shown widths of the last name and the identifier kinds), the
  // mother's and the father's; text columns of 10 to 50 characters. A new
  // row takes the insured person as the parent NewChildParent() names.
  MemDataSet* AddChildrenTable(bool withChildNumber);
  // "M" (mother), "F" (father) or empty (the new child row starts empty).
  virtual QString NewChildParent() const { return QString(); }

private:
  void writeRows(QorXmlNode* element, const TElementDescription& description) const;
  void readRows(const QorXmlNode* element, const TElementDescription& description);

  QString rootName_;
  QList<TElementDescription> descriptions_;
  QMap<QString, QVariant> values_;
  std::vector<std::pair<QString, std::unique_ptr<MemDataSet>>> tables_;
  QMap<QString, QString> attachments_;
  double dateSaved_ = 0;
  double timeSaved_ = 0;
  int nextChildId_ = 1;
};

// The identifier kinds of a person (ID, Name): 0 "ЕГН", 2 "ЛНЧ или СлН", 3
// "Без идентификатор"; opened.
QUILLON_EXPORT std::unique_ptr<MemDataSet> NewIdentifierKindTable();
// The Name of an identifier kind; empty for a kind the table lacks.
QUILLON_EXPORT QString IdentifierKindName(int kind);

// The month table of an Anketa (with WorkHour) or Otp: Ord, Mesec, Godina,
// OtDen, DoDen, WorkDay and, with hours, WorkHour; integers, opened.
QUILLON_EXPORT std::unique_ptr<MemDataSet> NewMonthTable(bool withHours);

// Completes an older Anketa or Otp element without MonthList from its
// FromDate and ToDate: one row per calendar month, both included.
QUILLON_EXPORT void UpgradeMonthList(QorXmlNode* node);

// The day serial of a date (days since 30.12.1899).
QUILLON_EXPORT qint64 DateToDaySerial(const QDate& date);

// The largest attached document, in bytes.
constexpr qint64 kMaxAttachmentBytes = 512000;
// The warning for a larger file.
QUILLON_EXPORT QString AttachmentTooLargeMessage();
// The Base64 text of a file to attach; raises EQorException with
// AttachmentTooLargeMessage() for a file above kMaxAttachmentBytes, or when
// the file cannot be read.
QUILLON_EXPORT QString AttachmentFromFile(const QString& fileName);

// How an application form closes.
struct QUILLON_EXPORT TCloseDecision {
  bool close = true;       // false: the form stays open
  bool takeResult = false; // the caller takes the stamped document
};
// ok: closed with "Запис"; otherwise the document written without stamp is
// compared (trimmed) with the one the form opened with, and only when they
// differ `ask` ("Да се запишат ли промените?", Yes/No/Cancel) decides:
// mrYes takes the result, mrNo closes without it, anything else stays
// open. Viewing never asks and never gives a result.
QUILLON_EXPORT TCloseDecision DecideFormClose(bool readOnly, bool ok, const QString& currentXml,
                                              const QString& unstampedXml, const std::function<int()>& ask);
QUILLON_EXPORT QString SaveChangesQuestion();
