/*
 * Makes and reads the per-user pipe secret, and runs the mutual challenge-response that both ends
 * of a named pipe perform before any PDU. pipe_secret creates the key file through a temporary
 * file that is hard-linked into place, then reads it back only if its ownership and mode pass
 * strict checks. prove_to_server and check_client_proof are the two halves of one exchange. Both
 * build proofs with the same helper over a side label and the two challenges, client's first, so
 * the halves agree only when both ends hold the secret.
 */
#include "platform/rpc/pipe_auth.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/sha256.h"
#include "platform/core/unique_fd.h"

namespace vqr::platform::rpc {
namespace {

constexpr std::size_t kSecretSize = 32;
constexpr std::size_t kChallengeSize = 32;
constexpr std::size_t kProofSize = 32;
constexpr std::string_view kMagic = "VQNA";

// Loops because getrandom may return fewer bytes than asked for; EINTR retries, and any other
// error or a zero return gives nullopt.
std::optional<std::string> random_bytes(std::size_t n) {
    std::string out(n, '\0');
    for (std::size_t got = 0; got < n;) {
        const ssize_t k = ::getrandom(out.data() + got, n - got, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return std::nullopt;
        got += static_cast<std::size_t>(k);
    }
    return out;
}

std::optional<std::string> read_secret(const std::filesystem::path& path) {
    // O_NOFOLLOW refuses a symlink, and the checks below use fstat on this open descriptor, so
    // they describe the file that is actually read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    // Accepted only when the file is regular, owned by the effective user, has no group or other
    // permission bits (mask 077) and is exactly 32 bytes long.
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_size != static_cast<off_t>(kSecretSize))
        return std::nullopt;
    std::string secret(kSecretSize, '\0');
    return ::pread(fd.get(), secret.data(), kSecretSize, 0) == static_cast<ssize_t>(kSecretSize) ? std::optional(secret)
                                                                                                 : std::nullopt;
}

// Writes a fresh secret beside `path` and links it into place, so a reader never sees half a
// secret; when another process was first, its secret stays.
void make_secret(const std::filesystem::path& path) {
    const auto secret = random_bytes(kSecretSize);
    const auto temp = create_temp_file(path.parent_path(), "key");
    if (!secret || !temp) return;
    {
        UniqueFd fd(::open(temp->c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        // fsync comes before link, so the key name never points at unwritten data; link fails when
        // the key already exists.
        if (fd && ::write(fd.get(), secret->data(), secret->size()) == static_cast<ssize_t>(secret->size()) &&
            ::fsync(fd.get()) == 0)
            ::link(temp->c_str(), path.c_str());
    }
    ::unlink(temp->c_str());
}

std::string proof(std::string_view secret, std::string_view side, std::string_view client, std::string_view server) {
    // The side label keeps the server's proof from being replayed as the client's, since both
    // proofs cover the same two challenges.
    return hmac_sha256(secret, std::string(side) + std::string(client) + std::string(server));
}

}  // namespace

std::optional<std::string> pipe_secret() {
    const std::filesystem::path path = root_subdir("rpc") / "pipe.key";
    struct stat st {};
    // Only a missing file triggers creation; any other lstat failure goes straight to read_secret.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) make_secret(path);
    return read_secret(path);
}

bool prove_to_server(int fd, std::string_view secret, Deadline deadline) {
    const auto challenge = random_bytes(kChallengeSize);
    if (!challenge || !write_all(fd, std::string(kMagic) + *challenge)) return false;
    std::string answer(kChallengeSize + kProofSize, '\0');
    if (!read_exact(fd, answer.data(), answer.size(), deadline)) return false;
    const std::string_view serverChallenge = std::string_view(answer).substr(0, kChallengeSize);
    const std::string_view serverProof = std::string_view(answer).substr(kChallengeSize);
    // The server's proof is checked before the client's proof is sent, so the client's proof is
    // sent only to a peer that proved the secret.
    return equal_in_constant_time(serverProof, proof(secret, "server", *challenge, serverChallenge)) &&
           write_all(fd, proof(secret, "client", *challenge, serverChallenge));
}

bool check_client_proof(int fd, std::string_view secret, Deadline deadline) {
    std::string hello(kMagic.size() + kChallengeSize, '\0');
    if (!read_exact(fd, hello.data(), kMagic.size(), deadline) || hello.substr(0, kMagic.size()) != kMagic ||
        !read_exact(fd, hello.data() + kMagic.size(), kChallengeSize, deadline))
        return false;
    const std::string_view clientChallenge = std::string_view(hello).substr(kMagic.size());
    // A fresh challenge on each connection means that a client proof recorded from an earlier
    // exchange does not match this one.
    const auto challenge = random_bytes(kChallengeSize);
    if (!challenge || !write_all(fd, *challenge + proof(secret, "server", clientChallenge, *challenge))) return false;
    std::string clientProof(kProofSize, '\0');
    return read_exact(fd, clientProof.data(), kProofSize, deadline) &&
           equal_in_constant_time(clientProof, proof(secret, "client", clientChallenge, *challenge));
}

}  // namespace vqr::platform::rpc
