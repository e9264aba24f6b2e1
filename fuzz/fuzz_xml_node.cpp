// The ordered XML node type: parse, copy, write and free any text.
#include "FuzzSupport.h"
#include "QorXmlNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(FuzzSupport::bytes(data, size));
  if (root) {
    std::unique_ptr<QorXmlNode> copy = root->clone();
    const QString text = copy->toString(true);
    // What was written reads back.
    if (!QorXmlNode::parse(text))
      __builtin_trap();
  }
  return 0;
}
