// A report's description file: a description of number 4 read from any
// bytes (every part, the objects and the fixed table); a text a part cannot
// parse raises its message.
#include "FuzzSupport.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "QorIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  TQorIniFile ini;
  ini.LoadFromBytes(FuzzSupport::bytes(data, size));
  TSprDescription description;
  try {
    description.LoadFromIni(4, &ini);
    description.ApplyFixedTable();
  } catch (const EQorException&) {
    return 0;
  }
  TQorIniFile out;
  description.SaveToIni(4, &out);
  return 0;
}
