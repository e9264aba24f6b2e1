#pragma once
// The benefit forms' calls into the libraries loaded by name, all through
// BoundProcedure (ProtocolBinding.h): Brasko ("Brasko.dll": appendix 15 and
// its agency record), Quillon ("Quillon.dll": the electronic applications)
// and Meridel ("Meridel.dll": the cover letter and document list). A library
// already loaded is reused and left loaded; otherwise it is loaded for the
// call and freed after it.
//
// Brasko's export header cannot share a translation unit with Corvex's
// binder table (which names other procedures of the same names), so its two
// signatures are repeated here; the test stand-in of Brasko, built with the
// export header, checks that they are the same.

#include <QString>
#include <QStringList>

using BenefitPrintPrilojenie15Proc = int(const QString& baseXml, QString& xml);
using BenefitPril15ToDravoProc = bool(const QString& xml, QString& line);

inline constexpr char kBraskoLibrary[] = "Brasko.dll";
inline constexpr char kQuillonLibrary[] = "Quillon.dll";
// "Не е открит "Brasko.dll"!"
QString BraskoMissingMessage();

// Pril15ToDravo bound once for a run of conversions.
class Pril15RecordConverter {
public:
  Pril15RecordConverter();
  ~Pril15RecordConverter();
  Pril15RecordConverter(const Pril15RecordConverter&) = delete;
  Pril15RecordConverter& operator=(const Pril15RecordConverter&) = delete;
  bool bound() const;
  // "Не е открит "Brasko.dll"!" or the message of the missing procedure (error box).
  void reportFailure() const;
  // The 93-field record of an appendix 15 document (empty text: the empty
  // record); false when Brasko refuses the document.
  bool convert(const QString& xml, QString& line) const;

private:
  struct Impl;
  Impl* impl_;
};

// PrintPrilojenie15 with the base document and Xml (in-out): 1 with the
// edited document in Xml, 0 when closed without saving; -1 after the message when Brasko or
// the procedure is missing.
int CallPrintPrilojenie15(const QString& baseXml, QString& xml);

// Quillon's ShowApplication with the application icon; false when the
// library or the procedure is missing (after the message).
bool CallShowApplication(const QString& headInfo, const QString& baseXml, const QString& params, QString& xml);
// Quillon's SendApplicationsLegacy with the application icon; false when
// missing (after the message).
bool CallSendApplicationsLegacy(const QString& params, const QString& packet);
// Meridel's PrintCompens: the cover letter and the list of documents of a
// send type (1 or 2); false when missing (after the message).
bool CallPrintCompens(const QStringList& params, const QStringList& lines, int kind);
