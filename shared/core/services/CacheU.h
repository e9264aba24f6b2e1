#pragma once
// Unit CacheU: open data sets of rarely changing metadata of the host's
// database, reused between requests.
//
// A host keeps one TCache and asks it for a data set by kind and tag (the
// nomenclature or table ID for the keyed kinds, 0 for the others). The first
// request runs the kind's host-layer query (HostLayerU.h) on
// PackAdoConnection; later requests hand out the same data set rewound to
// its first row (reopened when a caller closed it). The cache owns the data
// sets: callers never free them. Entries are dropped explicitly (ClearXxx)
// after the underlying tables changed; the next request queries anew. A
// query error on the first request reaches the caller and adds no entry.
// Errors while clearing are shown as a warning and go no further.

#include "SqlDataSet.h"
#include "corvex_global.h"

#include <functional>
#include <memory>
#include <vector>

enum class TCachedObjType {
  cotStandartNomAddFields,
  cotStandartNomSNFields,
  cotTableAddFields,
  cotCompStokiAddFields,
  cotRightsByOperator,
  cotCompVectorValueAddFields,
  cotCompVectorValutiAddFields
};

// Opens the data set of an entry (owned by the caller).
using TCacheQuery = std::function<std::unique_ptr<SqlDataSet>()>;

class CORVEX_EXPORT TCachedObj {
public:
  TCachedObj(TCachedObjType kind, int tag, std::unique_ptr<SqlDataSet> obj);
  TCachedObjType Kind;
  int Tag;
  std::unique_ptr<SqlDataSet> Obj;
};

class CORVEX_EXPORT TCache {
public:
  TCache() = default;
  ~TCache();
  TCache(const TCache&) = delete;
  TCache& operator=(const TCache&) = delete;

  // The entry of kind and tag (the first in order of creation); without one,
  // query opens the data set and a new entry keeps it. An empty query caches
  // nothing and gives nullptr.
  SqlDataSet* GetDSet(TCachedObjType kind, int tag, const TCacheQuery& query);

  SqlDataSet* GetStandartNomAddFieldsDSet(int nomID);
  SqlDataSet* GetStandartNomSNFieldsDSet(int nomID);
  SqlDataSet* GetTableAddFieldsDSet(int tableID);
  SqlDataSet* GetCompStokiAddFieldsDSet();
  // The current operator's rights (OperatorID of the session).
  SqlDataSet* GetRightsByOperatorDSet();
  SqlDataSet* GetCompVectorValueAddFieldsDSet();
  SqlDataSet* GetCompVectorValutiAddFieldsDSet();

  // Drops every entry of kind and tag, newest first.
  void ClearCustom(TCachedObjType kind, int tag);
  void ClearStandartNomAddFieldsDSet(int nomID);
  void ClearStandartNomSNFieldsDSet(int nomID);
  void ClearTableAddFieldsDSet(int tableID);
  void ClearCompStokiAddFieldsDSet();
  void ClearRightsByOperatorDSet();
  void ClearCompVectorValueAddFieldsDSet();
  void ClearCompVectorValutiAddFieldsDSet();
  // Drops every entry.
  void Clear();

  const std::vector<std::unique_ptr<TCachedObj>>& Items() const { return items_; }

private:
  std::vector<std::unique_ptr<TCachedObj>> items_;
};
