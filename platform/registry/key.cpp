#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/core/format.h"
#include "platform/core/root.h"
#include "platform/registry/database.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/store.h"

namespace vqr::platform::reg {

struct Key::Impl {
    std::shared_ptr<sql::Database> db;
    Hive hive;
    std::int64_t id;
    std::string path;
    std::uint32_t access;
};

namespace {

bool allows(std::uint32_t access, std::uint32_t needed) { return (access & needed) == needed; }

// Levels below the hive's root; Windows keeps a registry tree to 512 levels and answers
// ERROR_INVALID_PARAMETER for a key that would lie deeper.
constexpr std::size_t kMaxKeyDepth = 512;

std::size_t depth_of(std::string_view path) {
    return path.empty() ? 0 : static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) + 1;
}

std::string join_path(std::string_view base, std::string_view name) {
    return base.empty() ? std::string(name) : std::string(base) + "\\" + std::string(name);
}

// Where a walk down the tree ended.
struct Found {
    std::int64_t id;
    std::string path;
    bool created = false;
};

// Follows `parts` from the key `start`, creating missing levels when `create` is set (which needs
// KEY_CREATE_SUB_KEY on `start`: ERROR_ACCESS_DENIED otherwise); without it a missing level is
// ERROR_FILE_NOT_FOUND.
long walk(sql::Connection& db, const Key::Impl& start, const std::vector<std::string_view>& parts, bool create,
          Found& out) {
    if (!detail::key_exists(db, start.id)) return ERROR_KEY_DELETED;
    out = Found{start.id, start.path};
    for (const std::string_view part : parts) {
        if (const auto sub = detail::find_subkey(db, out.id, part)) {
            out.id = sub->id;
            out.path = join_path(out.path, sub->name);
            out.created = false;
            continue;
        }
        if (!create) return ERROR_FILE_NOT_FOUND;
        if (!allows(start.access, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        out.id = detail::insert_subkey(db, out.id, part);
        out.path = join_path(out.path, part);
        out.created = true;
    }
    return ERROR_SUCCESS;
}

// The hive transaction running on this thread, per hive: keys opened inside it use its
// connection, so their changes join it, and the hive file is not looked for again. A plain
// pointer to the transaction's own reference: a thread-local object with a destructor would keep
// a module that links the registry from being unloaded.
const std::shared_ptr<sql::Database>*& running(Hive hive) {
    thread_local const std::shared_ptr<sql::Database>* t_running[2] = {nullptr, nullptr};
    return t_running[hive == Hive::LocalMachine ? 1 : 0];
}

class RunningScope {
public:
    RunningScope(Hive hive, const std::shared_ptr<sql::Database>& db)
        : slot_(running(hive)), saved_(std::exchange(slot_, &db)) {}
    ~RunningScope() { slot_ = saved_; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    const std::shared_ptr<sql::Database>*& slot_;
    const std::shared_ptr<sql::Database>* saved_;
};

// The hive's connection: the running transaction's, else the one of the file under the current
// root. Throws sql::SqlError or RootError.
std::shared_ptr<sql::Database> database_of(Hive hive) {
    if (const std::shared_ptr<sql::Database>* db = running(hive)) return *db;
    return detail::hive_database(hive_file(hive));
}

long in_transaction(Hive hive, bool writing, const std::function<long()>& body) {
    std::shared_ptr<sql::Database> db;
    try {
        db = database_of(hive);
    } catch (const sql::SqlError&) {
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    } catch (const RootError&) {
        return ERROR_ACCESS_DENIED;
    }
    const RunningScope scope(hive, db);
    const auto inner = [&](sql::Connection&) { return body(); };
    return writing ? db->write(inner) : db->read(inner);
}

}  // namespace

std::filesystem::path hive_file(Hive hive) {
    const auto dir = root_subdir("registry");
    return hive == Hive::LocalMachine ? dir / "machine.db" : dir / format("user-%u.db", static_cast<unsigned>(::getuid()));
}

long transact(Hive hive, const std::function<long()>& body) { return in_transaction(hive, true, body); }

long snapshot(Hive hive, const std::function<long()>& body) { return in_transaction(hive, false, body); }

long flush(Hive hive) {
    try {
        return database_of(hive)->flush() ? ERROR_SUCCESS : ERROR_CANTWRITE;
    } catch (const sql::SqlError&) {
        return ERROR_CANTWRITE;
    } catch (const RootError&) {
        return ERROR_ACCESS_DENIED;
    }
}

Key::Key() = default;
Key::~Key() = default;
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;

bool Key::is_open() const { return impl_ != nullptr; }
std::uint32_t Key::access() const { return impl_ ? impl_->access : 0; }
std::string Key::path() const { return impl_ ? impl_->path : std::string(); }
Hive Key::hive() const { return impl_ ? impl_->hive : Hive::CurrentUser; }

// The hive's root key, with every right as Windows gives its predefined keys.
long Key::open_root(Hive hive, Key& out) {
    try {
        out.impl_ = std::make_unique<Impl>(Impl{database_of(hive), hive, detail::kRootKeyId, {}, KEY_ALL_ACCESS});
        return ERROR_SUCCESS;
    } catch (const sql::SqlError&) {
        out = Key();
        return ERROR_CANTREAD;
    } catch (const RootError&) {
        // No private root: nothing may be read from or written to a place others control.
        out = Key();
        return ERROR_ACCESS_DENIED;
    }
}

long Key::open(Hive hive, std::string_view path, std::uint32_t access, Key& out) {
    Key root;
    const long rc = open_root(hive, root);
    if (rc == ERROR_SUCCESS) return root.open_subkey(path, access, out);
    out = Key();
    return rc;
}

long Key::create(Hive hive, std::string_view path, std::uint32_t access, Key& out, bool* created) {
    Key root;
    const long rc = open_root(hive, root);
    if (rc == ERROR_SUCCESS) return root.create_subkey(path, access, out, created);
    out = Key();
    if (created) *created = false;
    return rc;
}

long Key::open_subkey(std::string_view subpath, std::uint32_t access, Key& out) const {
    // `out` may be this very key, so the result is only assigned at the end.
    Key result;
    long rc = ERROR_INVALID_HANDLE;
    if (impl_) {
        const auto parts = detail::split_key_path(subpath);
        Found found{};
        rc = impl_->db->read([&](sql::Connection& db) -> long { return walk(db, *impl_, parts, false, found); });
        if (rc == ERROR_SUCCESS)
            result.impl_ = std::make_unique<Impl>(Impl{impl_->db, impl_->hive, found.id, std::move(found.path), access});
    }
    out = std::move(result);
    return rc;
}

long Key::create_subkey(std::string_view subpath, std::uint32_t access, Key& out, bool* created) const {
    Key result;
    long rc = ERROR_INVALID_HANDLE;
    Found found{};
    if (impl_) {
        const auto parts = detail::split_key_path(subpath);
        const bool fits = is_valid_key_path(subpath) && depth_of(impl_->path) + parts.size() <= kMaxKeyDepth;
        rc = fits ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        // A key that exists already is opened without a write transaction, whose lock would wait
        // for other writers.
        if (rc == ERROR_SUCCESS)
            rc = impl_->db->read([&](sql::Connection& db) -> long { return walk(db, *impl_, parts, false, found); });
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = impl_->db->write([&](sql::Connection& db) -> long { return walk(db, *impl_, parts, true, found); });
        if (rc == ERROR_SUCCESS)
            result.impl_ = std::make_unique<Impl>(Impl{impl_->db, impl_->hive, found.id, found.path, access});
    }
    if (created) *created = rc == ERROR_SUCCESS && found.created;
    out = std::move(result);
    return rc;
}

long Key::query_value(std::string_view name, std::uint32_t* type, std::string* bytes) const {
    if (!impl_) return ERROR_INVALID_HANDLE;
    if (!allows(impl_->access, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    return impl_->db->read([&](sql::Connection& db) -> long {
        if (!detail::key_exists(db, impl_->id)) return ERROR_KEY_DELETED;
        auto value = detail::find_value(db, impl_->id, name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        if (bytes) *bytes = std::move(value->data);
        return ERROR_SUCCESS;
    });
}

long Key::set_value(std::string_view name, std::uint32_t type, std::string_view bytes) const {
    if (!impl_) return ERROR_INVALID_HANDLE;
    if (!allows(impl_->access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // A value that already holds this type and data is left alone: polls store the same status
    // again and again, and such a write would only cost a commit.
    bool same = false;
    const long rc = impl_->db->read([&](sql::Connection& db) -> long {
        if (!detail::key_exists(db, impl_->id)) return ERROR_KEY_DELETED;
        const auto value = detail::find_value(db, impl_->id, name);
        same = value && value->type == type && value->data == bytes;
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_KEY_DELETED || (rc == ERROR_SUCCESS && same)) return rc;
    return impl_->db->write([&](sql::Connection& db) -> long {
        if (!detail::key_exists(db, impl_->id)) return ERROR_KEY_DELETED;
        detail::put_value(db, impl_->id, name, type, bytes);
        return ERROR_SUCCESS;
    });
}

long Key::delete_value(std::string_view name) const {
    if (!impl_) return ERROR_INVALID_HANDLE;
    if (!allows(impl_->access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return impl_->db->write([&](sql::Connection& db) -> long {
        if (!detail::key_exists(db, impl_->id)) return ERROR_KEY_DELETED;
        return detail::remove_value(db, impl_->id, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

long Key::enum_subkey(std::uint32_t index, std::string* name) const {
    if (!impl_) return ERROR_INVALID_HANDLE;
    if (!allows(impl_->access, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    return impl_->db->read([&](sql::Connection& db) -> long {
        if (!detail::key_exists(db, impl_->id)) return ERROR_KEY_DELETED;
        auto sub = detail::subkey_at(db, impl_->id, index);
        if (!sub) return ERROR_NO_MORE_ITEMS;
        if (name) *name = std::move(sub->name);
        return ERROR_SUCCESS;
    });
}

long Key::enum_value(std::uint32_t index, std::string* name, std::uint32_t* type, std::string* bytes) const {
    if (!impl_) return ERROR_INVALID_HANDLE;
    if (!allows(impl_->access, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    return impl_->db->read([&](sql::Connection& db) -> long {
        if (!detail::key_exists(db, impl_->id)) return ERROR_KEY_DELETED;
        auto value = detail::value_at(db, impl_->id, index);
        if (!value) return ERROR_NO_MORE_ITEMS;
        if (name) *name = std::move(value->name);
        if (type) *type = value->type;
        if (bytes) *bytes = std::move(value->data);
        return ERROR_SUCCESS;
    });
}

long Key::delete_tree(std::string_view subkey) const {
    if (!impl_) return ERROR_INVALID_HANDLE;
    const auto parts = detail::split_key_path(subkey);
    if (parts.empty() && !allows(impl_->access, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    return impl_->db->write([&](sql::Connection& db) -> long {
        Found found{};
        if (const long rc = walk(db, *impl_, parts, false, found); rc != ERROR_SUCCESS) return rc;
        if (parts.empty()) {
            detail::clear_key(db, found.id);
        } else {
            detail::remove_key(db, found.id);
        }
        return ERROR_SUCCESS;
    });
}

}  // namespace vqr::platform::reg
