// Decoding plus classification of one status reply, per reply form: the work the status window
// and the status export do on every poll.
#include <benchmark/benchmark.h>

#include <memory>

#include "status/status_info.h"
#include "tests/status/support/replies.h"

namespace {

using namespace vqr;
using namespace vqr::test;

// The reply is built once as a static, so building it stays outside the timed loops; it holds
// status, error, warning and six ink fields, plus two raw tagged fields.
const Bytes& BinaryPrinting() {
    static const Bytes reply = BinaryReply({StatusField(0x03), ErrorField(0x00), WarnField({0x11, 0x30}),
                                            InkField({{5, 3, 40}, {1, 0, 80}, {6, 4, 0x69}, {7, 5, 20}, {4, 2, 60},
                                                      {3, 1, 70}}),
                                            {0x19, {0x00, 0x2A, 0, 0, 0, 'R', 'e', 'p', 'o', 'r', 't'}},
                                            {0x24, {0, 0, 0, 0x3F}}});
    return reply;
}

// This is the same kind of reply in its ASCII form, also built once.
const Bytes& TextInkOut() {
    static const Bytes reply = AsciiReply("ST:00;ER:05;WR:10,21;IQ:28000A32NA46;INK:0503,0100,0604,0705,0402,0301;CA:00;");
    return reply;
}

const Bytes& Short() {
    static const Bytes reply = ShortReply({0x01, 0x01, 0x04, 0xFE, 0x01, 22});
    return reply;
}

// One CStatusInfo with a fresh session is reused for every pass, so each pass times only
// CreateStatusObject on the reply for the given channel; DoNotOptimize keeps the compiler from
// dropping the result.
void Classify(benchmark::State& state, const Bytes& reply, std::uint32_t dwChannel) {
    const CStatusInfo info(std::make_shared<StatusSession>());
    for (auto _ : state) {
        auto pStatus = info.CreateStatusObject(dwChannel, reply.data(), reply.size(), 0, false, 0);
        benchmark::DoNotOptimize(pStatus);
    }
    // Counting one item per iteration makes the report show replies per second.
    state.SetItemsProcessed(state.iterations());
}

// This times decoding and status lookup without building a status object.
void Decode(benchmark::State& state, const Bytes& reply) {
    const CStatusInfo info(std::make_shared<StatusSession>());
    for (auto _ : state) {
        // A zeroed buffer for each pass means no decoded field carries over from the pass before.
        StatusBuff buff{};
        benchmark::DoNotOptimize(CStatusInfo::ConvertStatusInfo(buff, reply.data(), reply.size()));
        benchmark::DoNotOptimize(info.GetStatusNo(buff));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ClassifyBinary(benchmark::State& state) { Classify(state, BinaryPrinting(), 0x10000005); }
void BM_ClassifyText(benchmark::State& state) { Classify(state, TextInkOut(), 0x10000005); }
// The short reply is classified on a different channel value from the other two forms.
void BM_ClassifyShort(benchmark::State& state) { Classify(state, Short(), 0x02000001); }
void BM_DecodeBinary(benchmark::State& state) { Decode(state, BinaryPrinting()); }
void BM_DecodeText(benchmark::State& state) { Decode(state, TextInkOut()); }

}  // namespace

BENCHMARK(BM_ClassifyBinary);
BENCHMARK(BM_ClassifyText);
BENCHMARK(BM_ClassifyShort);
BENCHMARK(BM_DecodeBinary);
BENCHMARK(BM_DecodeText);
BENCHMARK_MAIN();
