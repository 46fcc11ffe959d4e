// Opens the store given as the first argument, fills it with the number of items given
// as the second, then saves a new generation over and over, printing each one saved.
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/data/TestModel.h"

#include <cstdio>

using namespace platform::data;

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int items = QByteArray(argv[2]).toInt();
    PersistentStoreCoordinator coordinator(datatest::makeModel());
    if (!coordinator.addXmlStore(path).ok())
        return 3;
    ManagedObjectContext context;
    context.setUndoManager(nullptr);
    context.setPersistentStoreCoordinator(&coordinator);
    std::vector<ObjectPtr> objects;
    for (int i = 0; i < items; ++i) {
        auto object = context.insertNewObject(QStringLiteral("Item"));
        object->setValue(QStringLiteral("name"), QStringLiteral("item %1 <&> “quoted”").arg(i));
        object->setValue(QStringLiteral("count"), 0);
        objects.push_back(object);
    }
    for (qint64 generation = 1;; ++generation) {
        // Every item carries the generation, so a half-written file would show two.
        for (auto& object : objects)
            object->setValue(QStringLiteral("count"), generation);
        if (!context.save().ok())
            return 4;
        std::printf("saved %lld\n", static_cast<long long>(generation));
        std::fflush(stdout);
    }
}
