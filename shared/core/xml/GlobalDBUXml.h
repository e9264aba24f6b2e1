#pragma once
// Data sets as XML and files in blob fields (part of unit GlobalDBU).
//
// DataSetXML: under an element P, one element per record ("Row1", "Row2" ...
// by record number) with one attribute per field in field order; blob and
// graphic fields are left out. Dates "dd.MM.yyyy", times "HH:mm:ss",
// date-times "dd.MM.yyyy HH:mm:ss" (without the time part when it is zero),
// other types as Field::asString() (numbers with ".", Booleans "True"/"False").
// A Null value of any type, dates included, writes no attribute, so it reads
// back as Null. With structure, P holds "Structure" (one "Field" element per
// field) and "Data" (the records).
//
// Reading appends one record per child element; a missing attribute leaves
// the field Null; a text the field cannot take leaves it Null too and is
// listed in the returned XmlDroppedValues, so callers see what was lost.
// Any other error of one field shows the error dialog and the reader goes on.
//
// The nodes are the ordered node type QorXmlNode, so attributes come out in
// field order on every run (and "Structure"'s attributes in their fixed
// order). A field name that is not an XML name, or a value holding a
// character XML cannot carry, raises EQorException when writing: no file is
// made that cannot be read back. Reading refuses documents nested deeper
// than QorXmlNode::MaxDepth ("Невалиден XML").
//
// Blob files: a file in a blob field is held as one zlib stream of its bytes.

#include "DataSet.h"
#include "GlobalUCompression.h"
#include "corvex_global.h"

#include "QorXmlNode.h"
#include <QList>

struct XmlDroppedValue {
  int record = 0;    // 1-based number of the record element read
  QString fieldName;
  QString text;      // the attribute text that was not taken
};
using XmlDroppedValues = QList<XmlDroppedValue>;

// The text a field's current value is written with in XML (see above); "" for Null.
CORVEX_EXPORT QString FieldXmlText(const Field& field);

CORVEX_EXPORT void DataSetToIXMLNode(DataSet& dataSet, QorXmlNode& node, bool withStructure = false);
CORVEX_EXPORT void DataSetRowToIXMLNode(DataSet& dataSet, QorXmlNode& node);
// The document text with root rootName ("DataSet" when empty), without structure.
CORVEX_EXPORT QString DataSetToXML(DataSet& dataSet, const QString& rootName);
// Raises EQorException when withStructure and "Structure" is missing or incomplete.
CORVEX_EXPORT XmlDroppedValues IXMLNodeToDataSet(DataSet& dataSet, const QorXmlNode& node, bool withStructure = false);
CORVEX_EXPORT void IXMLNodeToDataSetForEdit(DataSet& dataSet, const QorXmlNode& node);
// Raises EQorException for text that is not XML.
CORVEX_EXPORT XmlDroppedValues XMLToDataSet(DataSet& dataSet, const QString& text);

// Writes the field's data, decompressed within the bound (MaxInflatedSize
// unless a caller sets less), to the file; a Null field writes none.
CORVEX_EXPORT void SaveBlobFieldToFile(Field& field, const QString& fileName, qint64 bound = MaxInflatedSize);
// The field's data set must be in edit or insert state. A stopped compression
// raises EAbortQor and leaves the field as it was. A file larger than a stored
// blob can be given back (bound: MaxInflatedSize unless a caller sets less)
// raises EQorException with the reason, before it is read, and leaves the
// field as it was.
CORVEX_EXPORT void LoadBlobFieldFromFileExt(Field& field, const QString& fileName, bool showProgress,
                                            qint64 bound = MaxInflatedSize);
CORVEX_EXPORT void LoadBlobFieldFromFile(Field& field, const QString& fileName, qint64 bound = MaxInflatedSize);
