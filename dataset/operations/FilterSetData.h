#pragma once
// The Filter operation: keeps the source rows that satisfy a condition in
// the data-set model's filter language (DataSetFilterExpr.h), written with
// field codes "F.<name>.F", parameter codes "P.<name>.P" and the two
// conditions that switch themselves off when their parameter is empty,
// "InOrEmpty(Field,P.<name>.P)" and "EqualOrEmpty(Field,P.<name>.P)".
//
// Settings element Filter (OperationIdx 4):
//   Version 2 (written): one child Line<n> per condition line, attribute Text;
//   any other Version: the root's text, trimmed, holds the lines.
//
// Expansion (ExpandCondition): the lines joined with line breaks, read in
// one pass from the left; each InOrEmpty and EqualOrEmpty (argument up to
// the first ")", split at the first ","), field code and parameter code (the
// value's text with "'" doubled) is replaced where it stands, and what a
// replacement puts in is never read again; trimmed; a lone 'true' is empty.
// A parameter the parameter data set lacks raises its field-not-found
// error. The value of an InOrEmpty parameter, and of a parameter code
// outside a quoted literal, must be a literal or a list of literals: a text
// that would be more raises the filter language's error.
//
// Apply: the source is filtered case-insensitively without partial
// comparison; the destination takes its structure, field properties and
// passing rows. The source's filter is cleared and off afterwards on every
// path, also after an error.

#include "gravik_global.h"

#include <QString>
#include <QStringList>

class DataSet;
class MemDataSet;
class TQorInd;

class GRAVIK_EXPORT TFilterSetData {
public:
  // destination may be nullptr (the dialog).
  TFilterSetData(DataSet* source, DataSet* params, MemDataSet* destination);

  QString DisplayName;
  QStringList Lines;

  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;

  // The condition handed to the filter language (empty: every row passes).
  QString ExpandCondition() const;
  void Apply(TQorInd* indicator);

private:
  DataSet* source_;
  DataSet* params_;
  MemDataSet* destination_;
};

// The texts the translation panel of the filter dialog shows for the two
// conditional forms, put in for every occurrence regardless of case.
GRAVIK_EXPORT QString TranslateFilterWords(QString text);
