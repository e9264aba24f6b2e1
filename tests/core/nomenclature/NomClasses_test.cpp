/*
 * Tests the state that TNomObject itself keeps, through a subclass that fills in the abstract
 * operations. One test covers the values after construction. The others cover SetAddParams, which
 * turns lines of key=value text into the fields AddRole, FromNodeID, GroupFilterID and
 * IDForLocate.
 */
#include "NomClassesU.h"

#include "DataSetField.h"

#include <gtest/gtest.h>

#include <QObject>

namespace NomClassesTest {

// A nomenclature object whose abstract operations do nothing.
class TPlainNom : public TNomObject {
public:
  using TNomObject::TNomObject;
  void DefaultView() override {}
  bool AddDriftSettings() override { return false; }
  void DefaultAddDriftSettings() override {}
  QString VisualSettingsToXML() override { return QString(); }
  void LoadVisualSettingsFromXML(const QString&) override {}
  void BindComponents() override {}
  void UnBindComponents() override {}
  void CheckBrowseMode() override {}
  void SaveDriftStoreForm() override {}
  void LoadDriftStoreForm() override {}
  void AdjustFocus() override {}
  void BeforeInitialization() override {}
  void DuringInitialization() override {}
};

TEST(NomObject, ConstructionKeepsTheSitesAndStartsWithoutANomenclature)
{
  QObject owner;
  TPlainNom nom(&owner, nullptr, nullptr, nullptr);
  EXPECT_EQ(nom.Owner, &owner);
  // Kind 0 is a real kind, so an object without a nomenclature is marked with -1 instead.
  EXPECT_EQ(nom.NomKind, -1);
  EXPECT_EQ(nom.NomID, 0);
  EXPECT_EQ(nom.IDForLocate, 0);
  EXPECT_FALSE(nom.ViewSubDetails);
  EXPECT_FALSE(nom.EditOnKeyPress);
  EXPECT_FALSE(nom.HideEmptyContainers);
  EXPECT_TRUE(nom.StateProcName.isEmpty());
  EXPECT_TRUE(nom.CanCloseForm());
  nom.SetViewSubDetails(true);
  nom.SetEditOnKeyPress(true);
  EXPECT_TRUE(nom.ViewSubDetails);
  EXPECT_TRUE(nom.EditOnKeyPress);
}

// A missing or empty value sets the first three fields to 0 but keeps IDForLocate at 4. Lines may
// end in CR, LF or both, keys ignore case and unknown keys are skipped, so
// \rUserNomID=5\rgroupfilterid=-3 sets just GroupFilterID, to -3.
TEST(NomObject, AddParamsSetTheirFieldsAndClearTheRest)
{
  struct Case {
    const char* params;
    int addRole, fromNode, groupFilter, idForLocate;
  };
  // Each case starts from AddRole 1, FromNodeID 2, GroupFilterID 3, IDForLocate 4.
  const Case cases[] = {
      {"AddRole=2\rGroupFilterID=14", 2, 0, 14, 4},
      {"AddRole=2\r\nGroupFilterID=14", 2, 0, 14, 4},
      {"", 0, 0, 0, 4},
      {"IDForLocate=", 0, 0, 0, 4},
      {"IDForLocate=77\nFromNodeID=5\nOther=x", 0, 5, 0, 77},
      {"\rUserNomID=5\rgroupfilterid=-3", 0, 0, -3, 4},
      {"AddRole=", 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    TPlainNom nom(nullptr, nullptr, nullptr, nullptr);
    // Nonzero starts make a cleared field distinguishable from an untouched one.
    nom.AddRole = 1;
    nom.FromNodeID = 2;
    nom.GroupFilterID = 3;
    nom.IDForLocate = 4;
    nom.SetAddParams(QString::fromLatin1(c.params));
    EXPECT_EQ(nom.AddRole, c.addRole) << c.params;
    EXPECT_EQ(nom.FromNodeID, c.fromNode) << c.params;
    EXPECT_EQ(nom.GroupFilterID, c.groupFilter) << c.params;
    EXPECT_EQ(nom.IDForLocate, c.idForLocate) << c.params;
  }
}

TEST(NomObject, AnAddParamThatIsNoNumberRaisesTheConversionError)
{
  TPlainNom nom(nullptr, nullptr, nullptr, nullptr);
  nom.IDForLocate = 9;
  try {
    // The bad value ends the reading with an exception, so the IDForLocate=3 behind it is not
    // applied. The message quotes the offending text.
    nom.SetAddParams(QStringLiteral("AddRole=x\rIDForLocate=3"));
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("\"x\" не е валидно цяло число."));
  }
  EXPECT_EQ(nom.IDForLocate, 9) << "the key after the bad value is not read";
}

} // namespace NomClassesTest
