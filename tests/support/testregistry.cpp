#include "testregistry.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace TestRegistry {
std::vector<Factory>& Factories()
{
    static std::vector<Factory> factories;
    return factories;
}

namespace {
// The test functions of a class as QtTest finds them: private slots without
// parameters, other than the fixture's own and the data functions.
QList<QByteArray> TestFunctions(const QMetaObject& meta)
{
    static const QList<QByteArray> fixture = {"initTestCase", "cleanupTestCase", "init", "cleanup",
                                              "initTestCase_data"};
    QList<QByteArray> names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0)
            continue;
        const QByteArray name = method.name();
        if (!fixture.contains(name) && !name.endsWith("_data"))
            names.append(name);
    }
    return names;
}

// ZORVEK88_TEST_SHARD=K/N: this process runs the K-th of N shares (from 0)
// of the executable's test functions, dealt out in turn over all classes, so
// that CTest can run the shares side by side. False without it.
bool Shard(int& index, int& count)
{
    const QByteArray shard = qgetenv("ZORVEK88_TEST_SHARD");
    if (shard.isEmpty())
        return false;
    const QList<QByteArray> parts = shard.split('/');
    bool indexOk = false, countOk = false;
    if (parts.size() == 2) {
        index = parts[0].toInt(&indexOk);
        count = parts[1].toInt(&countOk);
    }
    if (!indexOk || !countOk || count < 1 || index < 0 || index >= count) {
        std::fprintf(stderr, "ZORVEK88_TEST_SHARD=%s: expected K/N with 0 <= K < N\n",
                     shard.constData());
        std::exit(2);
    }
    return true;
}
} // namespace

int RunAll(int argc, char* argv[])
{
    int shardIndex = 0, shardCount = 1;
    const bool sharded = Shard(shardIndex, shardCount);
    int failures = 0;
    int dealt = 0;
    for (const auto& factory : Factories()) {
        std::unique_ptr<QObject> test = factory();
        if (!sharded) {
            failures += QTest::qExec(test.get(), argc, argv);
            continue;
        }
        QList<QByteArray> mine;
        for (const QByteArray& name : TestFunctions(*test->metaObject()))
            if (dealt++ % shardCount == shardIndex)
                mine.append(name);
        if (mine.isEmpty())
            continue;
        std::vector<char*> arguments(argv, argv + argc);
        for (QByteArray& name : mine)
            arguments.push_back(name.data());
        failures += QTest::qExec(test.get(), int(arguments.size()), arguments.data());
    }
    return failures == 0 ? 0 : 1;
}
} // namespace TestRegistry
