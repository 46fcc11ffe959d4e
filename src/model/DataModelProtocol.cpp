/*
 * Defines the destructors that the store and delegate interfaces declare in their headers; an
 * interface that declares one without a definition would fail to link. DataModelManager deletes
 * its stores through DataModelRequiredAndOptionalProtocol, which is valid because that destructor
 * is virtual.
 */
#include "model/CoreDataManagerDelegate.h"
#include "model/DataModelManagerDelegate.h"
#include "model/DataModelProtocol.h"
#include "model/RemindersManagerDelegate.h"

// The interfaces' vtables live here, once.
namespace quillory {

DataModelProtocol::~DataModelProtocol() = default;
DataModelOptionalProtocol::~DataModelOptionalProtocol() = default;
DataModelRequiredAndOptionalProtocol::~DataModelRequiredAndOptionalProtocol() = default;
DataModelDelegate::~DataModelDelegate() = default;
DataModelManagerDelegate::~DataModelManagerDelegate() = default;
CoreDataManagerDelegate::~CoreDataManagerDelegate() = default;
RemindersManagerDelegate::~RemindersManagerDelegate() = default;

} // namespace quillory
