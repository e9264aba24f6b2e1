// Data sets as XML: records read into a data set of every field type, and
// the structure form that makes the fields from the document.
#include "FuzzSupport.h"
#include "GlobalDBUXml.h"
#include "MemDataSet.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString text = FuzzSupport::text(data, size);
  try {
    MemDataSet ds;
    for (FieldType t : {FieldType::String, FieldType::WideString, FieldType::SmallInt, FieldType::Integer,
                        FieldType::LargeInt, FieldType::Boolean, FieldType::Float, FieldType::Currency,
                        FieldType::BCD, FieldType::Date, FieldType::Time, FieldType::DateTime, FieldType::Memo})
      ds.addField(fieldTypeName(t).mid(1), t, 20);
    XMLToDataSet(ds, text);
    DataSetToXML(ds, QString());
  } catch (const EQorException&) {
  }
  try {
    if (std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text)) {
      MemDataSet ds;
      IXMLNodeToDataSet(ds, *root, true);
    }
  } catch (const EQorException&) {
  }
  return 0;
}
