#include "testregistry.h"

#include <QTest>

namespace TestRegistry {
std::vector<Factory>& Factories()
{
    static std::vector<Factory> factories;
    return factories;
}

int RunAll(int argc, char* argv[])
{
    int failures = 0;
    for (const auto& factory : Factories()) {
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
} // namespace TestRegistry
