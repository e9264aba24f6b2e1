/*
 * Keeps data sets that were queried once and hands them out again, keyed by kind and tag. The
 * named getters only choose the key and the query; GetDSet does the lookup and runs the query on a
 * miss. The matching clear methods drop an entry by the same key, so the next request queries
 * again. The cache owns the data sets, and callers get plain pointers that end with the entry.
 */
#include "CacheU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"

TCachedObj::TCachedObj(TCachedObjType kind, int tag, std::unique_ptr<SqlDataSet> obj)
    : Kind(kind), Tag(tag), Obj(std::move(obj))
{
}

TCache::~TCache() { Clear(); }

// Callers with the same key share one data set and its cursor: a hit moves it back to the first
// row, or opens it again if it was closed, also for those still holding the pointer.
SqlDataSet* TCache::GetDSet(TCachedObjType kind, int tag, const TCacheQuery& query)
{
  for (const auto& item : items_) {
    if (item->Kind == kind && item->Tag == tag) {
      SqlDataSet* ds = item->Obj.get();
      if (ds) {
        if (ds->active()) {
          ds->first();
        } else {
          ds->open();
        }
      }
      return ds;
    }
  }
  if (!query) {
    return nullptr;
  }
  std::unique_ptr<SqlDataSet> ds = query();
  // A null result is not stored, so the next call tries the query again.
  if (!ds) {
    return nullptr;
  }
  // Entries are held by pointer, so growth of the list leaves data sets handed out earlier where
  // they are.
  items_.push_back(std::make_unique<TCachedObj>(kind, tag, std::move(ds)));
  return items_.back()->Obj.get();
}

SqlDataSet* TCache::GetStandartNomAddFieldsDSet(int nomID)
{
  return GetDSet(TCachedObjType::cotStandartNomAddFields, nomID,
                 [nomID] { return SelStandartNomAddFields(PackAdoConnection, nomID); });
}

SqlDataSet* TCache::GetStandartNomSNFieldsDSet(int nomID)
{
  return GetDSet(TCachedObjType::cotStandartNomSNFields, nomID,
                 [nomID] { return SelStandartNomSNFields(PackAdoConnection, nomID); });
}

SqlDataSet* TCache::GetTableAddFieldsDSet(int tableID)
{
  return GetDSet(TCachedObjType::cotTableAddFields, tableID,
                 [tableID] { return SelTableAddFields(PackAdoConnection, tableID); });
}

SqlDataSet* TCache::GetCompStokiAddFieldsDSet()
{
  // The query argument is fixed for this kind, so the kind alone identifies the entry and the tag
  // stays 0.
  return GetDSet(TCachedObjType::cotCompStokiAddFields, 0, [] { return DocSelCompAddFd(PackAdoConnection, 3); });
}

SqlDataSet* TCache::GetRightsByOperatorDSet()
{
  // OperatorID is read when the query runs and is not part of the key. The entry keeps the rights
  // loaded for that operator until ClearRightsByOperatorDSet or Clear.
  return GetDSet(TCachedObjType::cotRightsByOperator, 0,
                 [] { return SecureSelRightsByOperator(PackAdoConnection, OperatorID, false); });
}

SqlDataSet* TCache::GetCompVectorValueAddFieldsDSet()
{
  return GetDSet(TCachedObjType::cotCompVectorValueAddFields, 0,
                 [] { return DocSelCompAddFd(PackAdoConnection, 9); });
}

SqlDataSet* TCache::GetCompVectorValutiAddFieldsDSet()
{
  return GetDSet(TCachedObjType::cotCompVectorValutiAddFields, 0,
                 [] { return DocSelCompAddFd(PackAdoConnection, 10); });
}

void TCache::ClearCustom(TCachedObjType kind, int tag)
{
  try {
    // Runs backwards because erasing shifts only the entries behind i, which were already checked.
    // With three entries i takes 2, 1, 0; with none the body is skipped.
    for (std::size_t i = items_.size(); i-- > 0;) {
      if (items_[i]->Kind == kind && items_[i]->Tag == tag) {
        items_.erase(items_.begin() + std::ptrdiff_t(i));
      }
    }
  } catch (const std::exception& e) {
    const auto* qe = dynamic_cast<const EQorException*>(&e);
    ShowWarningMsg(QStringLiteral("Възникнала е грешка при зачистване на кеширани данни!"),
                   qe ? qe->message() : QString::fromUtf8(e.what()));
  }
}

void TCache::ClearStandartNomAddFieldsDSet(int nomID) { ClearCustom(TCachedObjType::cotStandartNomAddFields, nomID); }
void TCache::ClearStandartNomSNFieldsDSet(int nomID) { ClearCustom(TCachedObjType::cotStandartNomSNFields, nomID); }
void TCache::ClearTableAddFieldsDSet(int tableID) { ClearCustom(TCachedObjType::cotTableAddFields, tableID); }
void TCache::ClearCompStokiAddFieldsDSet() { ClearCustom(TCachedObjType::cotCompStokiAddFields, 0); }
void TCache::ClearRightsByOperatorDSet() { ClearCustom(TCachedObjType::cotRightsByOperator, 0); }
void TCache::ClearCompVectorValueAddFieldsDSet() { ClearCustom(TCachedObjType::cotCompVectorValueAddFields, 0); }
void TCache::ClearCompVectorValutiAddFieldsDSet() { ClearCustom(TCachedObjType::cotCompVectorValutiAddFields, 0); }

void TCache::Clear() { items_.clear(); }
