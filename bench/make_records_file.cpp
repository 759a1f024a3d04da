// Writes the two-year records file of the benchmark, for trying the application on a large history,
// or the first days of it; the history ends the day before yesterday, as a student's own ends before now:
//   make_records_file <path of learning.json> [seed] [days]
#include "bench/atomic_write.hpp"
#include "bench/records_fixture.hpp"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: make_records_file <path of learning.json> [seed] [days]\n";
        return 2;
    }
    const auto seed = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 2027;
    const int days = argc == 4 ? std::atoi(argv[3]) : 730;
    const auto text = learnkit::writeLearningStore(benchfixture::recordsUntilYesterday(days, learnkit::Date::now(), seed));
    benchfixture::writeAtomically(argv[1], text);
    std::cout << text.size() << " bytes written to " << argv[1] << "\n";
    return 0;
}
