// libFuzzer target over the readers of outside files (tools/fuzz builds and runs it). Every
// input goes through the same entry as the replay test tests/tst_reader_corpus.cpp; an input
// that stops it is added to tests/data/fuzz once the fault is mended.
#include "reader_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FeedReaders(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
