/*
 * Prepares the XML that a document window opens on. Both builders take the stored text or start a
 * new document, lay the row's identity and the employer's header data over it, and drop the
 * sections that got nothing. They return text and store nothing themselves. Which document a row
 * holds is told from the name of the root element alone.
 */
#include "CompensDocuments.h"

#include "DataSet.h"
#include "QorXmlNode.h"

#include <vector>

namespace Internal::CompensDocumentsImpl {

// Trimming makes a field of blanks the same as an empty one, so it cannot overwrite a value in the
// document.
QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QString() : f->asString().trimmed();
}

int integer(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? 0 : f->asInteger();
}

// Dates are written as days since 30 December 1899: 1 January 1900 gives 2 and 1 January 2024
// gives 45292.
QString daySerial(const QDate& d) { return QString::number(QDate(1899, 12, 30).daysTo(d)); }

// Writes value into the attribute, leaving the attribute as it stands when
// the row has no value for it.
void overlay(QorXmlNode* element, const char* name, const QString& value)
{
  if (!value.isEmpty()) {
    element->setAttribute(QLatin1String(name), value);
  }
}

// The sections written over a document: an element the document lacks is
// added, and dropped again when the row had nothing to put in it (a
// present but empty section would clear the window's fields on a reload).
class Sections {
public:
  // Only elements added here are remembered, so a section that was already in the document stays
  // even when it is empty.
  QorXmlNode* childOf(QorXmlNode* parent, const char* name)
  {
    if (QorXmlNode* child = parent->firstChildElement(QLatin1String(name))) {
      return child;
    }
    added_.push_back(parent->appendElement(QLatin1String(name)));
    return added_.back();
  }
  void dropEmpty()
  {
    // Goes backwards so that a child is dropped before its parent is judged: a new BaseData whose
    // sections all went is then empty and goes too. It has to be the last step, as elements handed
    // out by childOf may be gone afterwards.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
      if ((*it)->attributes().isEmpty() && (*it)->childCount() == 0) {
        (*it)->parent()->takeChild(*it);
      }
    }
  }

private:
  std::vector<QorXmlNode*> added_;
};

// Blank text, text that does not parse and a root that is no element all give null, so callers
// need a single test.
std::unique_ptr<QorXmlNode> parsed(const QString& xml)
{
  if (xml.trimmed().isEmpty()) {
    return nullptr;
  }
  std::unique_ptr<QorXmlNode> doc = QorXmlNode::parse(xml);
  return doc && doc->isElement() ? std::move(doc) : nullptr;
}

} // namespace Internal::CompensDocumentsImpl

CompensRowIdentity CompensRowIdentityOf(const DataSet& row)
{
  using namespace Internal::CompensDocumentsImpl;
  CompensRowIdentity r;
  r.egn = text(row, "PplEGN");
  r.foreigner = integer(row, "FlagEGN") == 1;
  r.firstName = text(row, "PplName1");
  r.middleName = text(row, "PplName2");
  r.lastName = text(row, "PplName3");
  r.noBL = text(row, "NoBL");
  // Null parts read as 0 and make the date invalid; ApplicationBaseXml then leaves FromDate as it
  // stands.
  r.beginBL = QDate(integer(row, "BeginBLYear"), integer(row, "BeginBLMonth"), integer(row, "BeginBLDay"));
  return r;
}

// Gives 0 for blank text, 9, 10 or 11 for a root named Pril9, Pril10 or Pril11 in either case, and
// -1 for the rest, which covers both appendix 15 and unreadable text.
int StoredApplicationKind(const QString& xml)
{
  if (xml.trimmed().isEmpty()) {
    return 0;
  }
  const std::unique_ptr<QorXmlNode> doc = Internal::CompensDocumentsImpl::parsed(xml);
  if (!doc) {
    return -1;
  }
  const QString root = doc->name();
  for (int kind : {9, 10, 11}) {
    if (root.compare(QStringLiteral("Pril") + QString::number(kind), Qt::CaseInsensitive) == 0) {
      return kind;
    }
  }
  return -1;
}

QString StoredDocumentCaption(const QString& xml)
{
  const int kind = StoredApplicationKind(xml);
  return kind > 0 ? QStringLiteral("Приложение %1").arg(kind) : QStringLiteral("Приложение 15");
}

QString ApplicationBaseXml(int appNo, const QString& stored, const CompensRowIdentity& row,
                           const CompensHeadData& head)
{
  using namespace Internal::CompensDocumentsImpl;
  // A stored document of another kind is not converted: the new one starts from a bare root such
  // as Pril11.
  std::unique_ptr<QorXmlNode> doc = StoredApplicationKind(stored) == appNo ? parsed(stored) : nullptr;
  if (!doc) {
    doc = std::make_unique<QorXmlNode>(QStringLiteral("Pril") + QString::number(appNo));
  }
  Sections sections;
  QorXmlNode* base = sections.childOf(doc.get(), "BaseData");
  if (appNo == 9) {
    QorXmlNode* bl = sections.childOf(base, "BL");
    overlay(bl, "Number", row.noBL);
    overlay(bl, "FromDate", row.beginBL.isValid() ? daySerial(row.beginBL) : QString());
  }
  QorXmlNode* insured = sections.childOf(base, "InsuredInfo");
  overlay(insured, "FirstName", row.firstName);
  overlay(insured, "SurName", row.middleName);
  overlay(insured, "LastName", row.lastName);
  // The flag and the number are written as a pair, so a row without a number leaves both as
  // stored. The document marks a foreigner with "2", whereas the row's FlagEGN has 1.
  if (!row.egn.isEmpty()) {
    insured->setAttribute(QStringLiteral("FlagEGN"), row.foreigner ? QStringLiteral("2") : QStringLiteral("0"));
    insured->setAttribute(QStringLiteral("EGN"), row.egn);
  }
  QString first, middle, last;
  SplitCompensName(head.PredstName.trimmed(), first, middle, last);
  QorXmlNode* representative = sections.childOf(base, "RepresentativeInfo");
  overlay(representative, "FirstName", first);
  overlay(representative, "SurName", middle);
  overlay(representative, "LastName", last);
  overlay(representative, "JobPosition", head.PredstKach.trimmed());
  sections.dropEmpty();
  return doc->toString();
}

QString Pril15BaseXml(const QString& stored, const CompensRowIdentity& row, const CompensHeadData& head)
{
  using namespace Internal::CompensDocumentsImpl;
  // A bare "<root/>" is treated like blank text: both start a new version 3 document.
  const bool empty = stored.trimmed().isEmpty() || stored.trimmed() == QLatin1String("<root/>");
  std::unique_ptr<QorXmlNode> doc = empty ? std::make_unique<QorXmlNode>(QStringLiteral("Prilojenie15")) : parsed(stored);
  if (!doc) {
    // Text that cannot be parsed goes back unchanged, with none of the row's data laid over it.
    return stored;
  }
  if (empty) {
    doc->setAttribute(QStringLiteral("Version"), QStringLiteral("3"));
  }
  Sections sections;
  // Version 1 and 2 documents keep the certificate number in three parts.
  const QString version = doc->hasAttribute(QStringLiteral("Version")) ? doc->attribute(QStringLiteral("Version")) : "1";
  // A document without a Version counts as version 1, which decides both the form of the number
  // and whether the EGN is written.
  QorXmlNode* bl = sections.childOf(doc.get(), "BL");
  if (!row.noBL.isEmpty()) {
    if (version == QLatin1String("3")) {
      bl->setAttribute(QStringLiteral("No"), row.noBL);
    } else {
      // "А20240123456" is split into Seria "А", Godina "2024" and No "0123456".
      bl->setAttribute(QStringLiteral("Seria"), row.noBL.left(1));
      bl->setAttribute(QStringLiteral("Godina"), row.noBL.mid(1, 4));
      bl->setAttribute(QStringLiteral("No"), row.noBL.mid(5));
    }
  }
  if (!row.egn.isEmpty() && version != QLatin1String("1")) {
    // The two attributes are a pair of opposites and are set together, so that exactly one of them
    // is True.
    bl->setAttribute(QStringLiteral("rbEGN"), row.foreigner ? QStringLiteral("False") : QStringLiteral("True"));
    bl->setAttribute(QStringLiteral("rbLN4"), row.foreigner ? QStringLiteral("True") : QStringLiteral("False"));
    bl->setAttribute(QStringLiteral("EGN"), row.egn);
  }
  overlay(sections.childOf(doc.get(), "DanniOt"), "EIK", head.Bulstat.trimmed());
  // The official is filled in only for a new document, so one entered in a stored document is
  // kept. The applications differ: there the representative is laid over at each opening.
  if (empty) {
    QString first, middle, last;
    SplitCompensName(head.PredstName.trimmed(), first, middle, last);
    QorXmlNode* official = sections.childOf(doc.get(), "DlLice");
    overlay(official, "FirstName", first);
    overlay(official, "LastName", last);
    overlay(official, "Position", head.PredstKach.trimmed());
  }
  sections.dropEmpty();
  return doc->toString();
}
