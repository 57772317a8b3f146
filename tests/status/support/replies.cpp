/*
 * Builds raw status replies as byte vectors for the tests. BinaryReply frames a list of fields
 * behind a fixed header and a two-byte little-endian body length. The field helpers make the
 * common fields, and AsciiReply and ShortReply put their own header before text or records.
 * Lengths default to the real sizes but can be given explicitly, so a test can build a reply whose
 * lengths disagree with its bytes.
 */
#include "tests/status/support/replies.h"

namespace vqr::test {

Bytes BinaryReply(std::initializer_list<Field> fields, int iDataLength) {
    Bytes body;
    for (const Field& f : fields) {
        body.push_back(f.byCode);
        // The length byte keeps only the low eight bits. For example, 300 data bytes would be
        // declared as 44. A field's iLength overrides the declared size.
        body.push_back(static_cast<std::uint8_t>(f.iLength >= 0 ? f.iLength : static_cast<int>(f.data.size())));
        body.insert(body.end(), f.data.begin(), f.data.end());
    }
    Bytes reply{'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n'};
    const int n = iDataLength >= 0 ? iDataLength : static_cast<int>(body.size());
    // The body length goes low byte first. For example, 0x0123 gives 0x23 then 0x01.
    reply.push_back(static_cast<std::uint8_t>(n & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(n >> 8));
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

Field StatusField(std::uint8_t byStatus) { return {0x01, {byStatus}}; }
Field ErrorField(std::uint8_t byError) { return {0x02, {byError}}; }
Field WarnField(Bytes warnings) { return {0x04, std::move(warnings)}; }

Field InkField(std::initializer_list<Bytes> entries, std::uint8_t byEntrySize) {
    Field f{0x0F, {byEntrySize}};
    for (const Bytes& e : entries) f.data.insert(f.data.end(), e.begin(), e.end());
    return f;
}

Bytes AsciiReply(std::string_view text, std::uint8_t byTerminator) {
    Bytes reply{'@', 'B', 'D', 'C', ' ', 'S', 'T', '\r', '\n'};
    for (const char c : text) reply.push_back(static_cast<std::uint8_t>(c));
    // A terminator of 0 adds nothing, so the reply ends with the text itself.
    if (byTerminator != 0) reply.push_back(byTerminator);
    return reply;
}

Bytes ShortReply(Bytes records) {
    Bytes reply{'h', 'b', 'm'};
    reply.insert(reply.end(), records.begin(), records.end());
    return reply;
}

}  // namespace vqr::test
