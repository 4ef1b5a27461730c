// Saves quiz and record pairs in a process of its own, for the test that kills it at any moment.
//   pair_save_helper saveloop <quiz> <record>
//     saves pair k for k = 1, 2, ...: the quiz "quiz k" and a long tail, the record "'hkd1", "k/k";
//     prints "saved k" after each
#include "results/QuizRecordPair.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "saveloop") != 0)
        return 2;
    const std::string tail(256 * 1024, 'x');
    for (int k = 1;; ++k) {
        QuizPair pair{argv[2],
                      "quiz " + std::to_string(k) + "\n" + tail,
                      argv[3],
                      "'hkd1\r\n" + std::to_string(k) + "/" + std::to_string(k) + "\r\n",
                      {}};
        if (SaveQuizPair(pair) != PairSaveOutcome::Saved)
            return 1;
        std::printf("saved %d\n", k);
        std::fflush(stdout);
    }
}
