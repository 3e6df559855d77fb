#include "korvo.runtime/Object.h"

#include <spdlog/spdlog.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <locale>
#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.utils/Files.h"

namespace Korvo::Core {

namespace {

// What one path reader accepts and how it words its errors.
template <typename T>
struct PathReader;

template <>
struct PathReader<std::string> {
    static constexpr const char* prefix = "Object::getString - ";
    static constexpr const char* kindPhrase = " does not represent a string in ";
    static bool fromValue(const Any& value, std::string& out) {
        if (!value.isString()) return false;
        out = value.asString();
        return true;
    }
    static bool fromAnnotation(const Annotation& annotation, std::string& out) {
        if (!annotation.isString()) return false;
        out = annotation.asString();
        return true;
    }
};

template <>
struct PathReader<double> {
    static constexpr const char* prefix = "Object::getNumber - ";
    static constexpr const char* kindPhrase = " does not represent a numeric in ";
    static bool fromValue(const Any& value, double& out) {
        if (!value.isReal() && !value.isInt()) return false;
        out = value.asReal();
        return true;
    }
    static bool fromAnnotation(const Annotation& annotation, double& out) {
        if (!annotation.isNumber()) return false;
        out = annotation.asReal();
        return true;
    }
};

template <>
struct PathReader<bool> {
    static constexpr const char* prefix = "Object::getBool - ";
    static constexpr const char* kindPhrase = " does not represent a bool in ";
    static bool fromValue(const Any& value, bool& out) {
        if (!value.isBool()) return false;
        out = value.asBool();
        return true;
    }
    static bool fromAnnotation(const Annotation& annotation, bool& out) {
        if (annotation.isTrue()) {
            out = true;
            return true;
        }
        if (annotation.isFalse()) {
            out = false;
            return true;
        }
        return false;
    }
};

template <typename T>
T readPath(const Object& self, const std::string& path) {
    using Reader = PathReader<T>;
    auto notValue = [&] {
        return std::runtime_error(Reader::prefix + path + Reader::kindPhrase + self.getName());
    };
    auto notFound = [&] {
        return std::runtime_error(Reader::prefix + path + " was not found in " + self.getName());
    };
    // The segments are taken from the path one by one, not split into a
    // list first: scripts read values by path in every step.
    T result{};
    const size_t lastDot = path.rfind('.');
    if (lastDot == std::string::npos) {
        if (!Reader::fromValue(self.getDynamic(path), result)) throw notValue();
        return result;
    }
    const std::string last = path.substr(lastDot + 1);
    std::shared_ptr<Object> holder;  // keeps the current member object alive
    const Object* current = &self;
    std::string segment;
    for (size_t from = 0;;) {
        const size_t dot = path.find('.', from);
        segment.assign(path, from, dot - from);
        const bool beforeLast = dot == lastDot;
        if (segment.empty() && beforeLast) {
            const auto found = current->findAnnotations(last);
            for (const auto& annotation : found) {
                if (annotation && Reader::fromAnnotation(*annotation, result)) return result;
            }
            if (!found.empty()) throw notValue();
        }
        const Any member = current->getDynamic(segment);
        if (!member.isObject()) throw notFound();
        holder = member.asObject();
        current = holder.get();
        if (beforeLast) break;
        from = dot + 1;
    }
    if (!Reader::fromValue(current->getDynamic(last), result)) throw notValue();
    return result;
}

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0
// when the byte there starts none (a stray continuation byte, an overlong
// form, a surrogate, a value above U+10FFFF or a cut-off sequence).
std::size_t utf8SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// A JSON string literal: quotes, backslashes and control characters escaped,
// and every byte that is not part of well-formed UTF-8 written as U+FFFD, so
// that the text is always valid JSON.
void writeJsonString(std::ostringstream& stream, const std::string& text) {
    static const char* hex = "0123456789abcdef";
    stream << '"';
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                stream << "\xEF\xBF\xBD";
                ++i;
            } else {
                stream.write(text.data() + i, static_cast<std::streamsize>(length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"': stream << "\\\""; break;
            case '\\': stream << "\\\\"; break;
            case '\b': stream << "\\b"; break;
            case '\f': stream << "\\f"; break;
            case '\n': stream << "\\n"; break;
            case '\r': stream << "\\r"; break;
            case '\t': stream << "\\t"; break;
            default:
                if (byte < 0x20) {
                    stream << "\\u00" << hex[byte >> 4] << hex[byte & 0xf];
                } else {
                    stream << c;
                }
        }
        ++i;
    }
    stream << '"';
}

// JSON has no infinities or NaN; those are written as null.
void writeJsonNumber(std::ostringstream& stream, double value) {
    if (std::isfinite(value)) {
        stream << value;
    } else {
        stream << "null";
    }
}

// The member for Object::get, which must exist.
Any requireMember(const Object& self, const std::string& key) {
    Any value = self.getDynamic(key);
    if (value.isUndefined()) throw std::runtime_error("Could not find key " + key);
    return value;
}

[[noreturn]] void throwWrongKind(const std::string& key, const Any& value) {
    throw std::runtime_error("Caller requested wrong type for " + key + ", was " + Any::typeToString(value.getType()));
}

}  // namespace

namespace {

const std::vector<std::string>& rootTypeList() {
    static const std::vector<std::string> types{"Korvo::Core::Object"};
    return types;
}

}  // namespace

Object::Object() : typeList(&rootTypeList()) {}

Object::Object(std::string name) : typeList(&rootTypeList()), name(std::move(name)) {}

Object::TypeList Object::extendedTypeList(const char* name) const {
    TypeList types = *typeList;
    types.emplace_back(name);
    return types;
}

// What a generated class holds is let go by its own destructor; left here are
// the dynamic members, which most objects do not have.
Object::~Object() {
    if (!dynamicFields.empty()) releaseReferences();
}

void Object::releaseReferences() {
    // The most derived class's destructor lets go of every level's members;
    // the destructors of its bases, which run after it, have nothing to do.
    if (referencesReleased) return;
    referencesReleased = true;
    // Most objects hold a few others: their list stays on the stack.
    std::array<std::byte, 512> room;
    std::pmr::monotonic_buffer_resource arena(room.data(), room.size());
    std::pmr::vector<std::shared_ptr<Object>> pending(&arena);
    pending.reserve(8);
    const ReferenceVisitor collect = [&pending](const std::shared_ptr<Object>& held) { pending.push_back(held); };
    visitReferences(collect);
    dropReferences();
    while (!pending.empty()) {
        std::shared_ptr<Object> next = std::move(pending.back());
        pending.pop_back();
        // Held here alone, it is emptied before it goes, so its destructor
        // has nothing left to free.
        if (next.use_count() == 1) {
            next->visitReferences(collect);
            next->dropReferences();
            next->referencesReleased = true;
        }
    }
}

void Object::onInit() {}

void Object::setDynamic(const std::string& memberName, Any&& value) {
    if (Any* field = dynamicFields.lookup(memberName)) {
        *field = std::move(value);
        return;
    }
    dynamicFields.insert(memberName, std::move(value));
}

void Object::extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& out) const {
    for (const auto& [memberName, value] : dynamicFields) {
        if (!value.isObject()) continue;
        auto object = value.asObject();
        if (!object) {
            SPDLOG_ERROR("Invalid object in __dynamicFields");
            continue;
        }
        out.push_back(std::move(object));
    }
}

void Object::extractEntriesTo(std::vector<std::pair<std::string, Any>>& out) const {
    for (const auto& [memberName, value] : dynamicFields) {
        out.emplace_back(memberName, value);
    }
}

Any Object::getDynamic(const std::string& memberName) const {
    const Any* field = dynamicFields.lookup(memberName);
    return field ? *field : Any();
}

const Object* Object::objectAt(const std::string& memberName) const {
    const Any* field = dynamicFields.lookup(memberName);
    return field ? field->objectOrNull() : nullptr;
}

Any Object::callDynamic(const std::string& methodName, const std::vector<Any>&) {
    SPDLOG_ERROR("{} was not found and will return Any::Undefined", methodName);
    return Any();
}

// Depth first: an object's members are listed when it is entered, each is
// entered in turn, and its onInit runs once all of them have ended. The
// members of the objects on the way down wait in one list, each object's
// at its end, so the walk holds what it visits and needs no recursion.
void Object::triggerOnInit() {
    if (!beginInit()) return;
    struct Level {
        Object* object;
        std::size_t first;  // where its members begin in `members`
        std::size_t next;
    };
    std::vector<std::shared_ptr<Object>> members;
    std::vector<Level> levels;
    const auto enter = [&](Object* object) {
        const std::size_t first = members.size();
        object->listInitMembers(members);
        levels.push_back({object, first, first});
    };
    enter(this);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next < members.size()) {
            Object* member = members[level.next++].get();
            if (member->beginInit()) {
                member->reachedAsMember = true;
                enter(member);
            }
            continue;
        }
        const Level done = level;
        levels.pop_back();
        done.object->onInit();
        members.resize(done.first);
    }
}

bool Object::beginInit() {
    if (initialized) return false;
    initialized = true;
    return true;
}

void Object::listInitMembers(std::vector<std::shared_ptr<Object>>& out) const {
    for (const auto& entry : dynamicFields) {
        if (entry.second.isObject()) {
            if (auto object = entry.second.asObject()) out.push_back(std::move(object));
        }
    }
}

void Object::visitReferences(const ReferenceVisitor& visit) const { visitDynamicReferences(visit); }

void Object::dropReferences() { dropDynamicReferences(); }

namespace {

void visitValue(const Any& value, const Object::ReferenceVisitor& visit) {
    if (value.isObject()) {
        visit(value.asObject());
    } else if (value.isArray()) {
        for (const auto& element : value.asArray()) visitValue(element, visit);
    }
}

}  // namespace

void Object::visitDynamicReferences(const ReferenceVisitor& visit) const {
    for (const auto& entry : dynamicFields) visitValue(entry.second, visit);
}

void Object::dropDynamicReferences() { dynamicFields.clear(); }

const std::vector<std::string>& Object::getTypeList() const { return *typeList; }

std::shared_ptr<ModelDeclaration> Object::getType() const { return type; }

void Object::setType(std::shared_ptr<ModelDeclaration> declaration) { type = std::move(declaration); }

std::string Object::getName() const { return name; }

void Object::setName(std::string newName) { name = std::move(newName); }

std::shared_ptr<Object> Object::getOwner() const { return owner.lock(); }

void Object::setOwner(const std::shared_ptr<Object>& newOwner) { owner = newOwner; }

bool Object::isDefault(std::string_view memberName) const { return defaults.contains(memberName); }

void Object::addDefault(const std::string& memberName) { defaults.insert(memberName); }

std::unordered_set<std::string> Object::getDefaults() const {
    std::unordered_set<std::string> names;
    defaults.forEach([&](std::string_view memberName) { names.emplace(memberName); });
    return names;
}

bool Object::isInitialized() const { return initialized; }

const std::vector<std::shared_ptr<Annotation>>& Object::getAnnotations() const { return annotations; }

void Object::appendToAnnotations(std::shared_ptr<Annotation> annotation) {
    annotations.push_back(std::move(annotation));
}

std::vector<std::shared_ptr<Annotation>> Object::findAnnotations(const std::string& identifier) const {
    std::vector<std::shared_ptr<Annotation>> found;
    for (const auto& annotation : annotations) {
        if (annotation && annotation->getIdentifier().lexeme == identifier) found.push_back(annotation);
    }
    return found;
}

template <>
double Object::get<double>(const std::string& key) const {
    const Any value = requireMember(*this, key);
    if (!value.isReal() && !value.isInt()) throwWrongKind(key, value);
    return value.asReal();
}

template <>
long Object::get<long>(const std::string& key) const {
    const Any value = requireMember(*this, key);
    if (!value.isInt()) throwWrongKind(key, value);
    return value.asInt();
}

template <>
std::string Object::get<std::string>(const std::string& key) const {
    const Any value = requireMember(*this, key);
    if (!value.isString()) throwWrongKind(key, value);
    return value.asString();
}

template <>
bool Object::get<bool>(const std::string& key) const {
    const Any value = requireMember(*this, key);
    if (!value.isBool()) throwWrongKind(key, value);
    return value.asBool();
}

std::shared_ptr<Object> Object::getObject(const std::string& path) const {
    std::shared_ptr<Object> current;
    const Object* reader = this;
    for (const auto& segment : Internal::split(path, ".")) {
        const Any value = reader->getDynamic(segment);
        if (!value.isObject()) return nullptr;
        current = value.asObject();
        reader = current.get();
    }
    return current;
}

double Object::getNumber(const std::string& path) const { return readPath<double>(*this, path); }

std::string Object::getString(const std::string& path) const { return readPath<std::string>(*this, path); }

bool Object::getBool(const std::string& path) const { return readPath<bool>(*this, path); }

namespace {

// Writes the members of an object as JSON text, keeping the member objects
// and arrays being written on a stack of its own instead of recursing, so
// that a tree of any depth is written.
class JsonTextWriter {
public:
    JsonTextWriter(std::ostringstream& stream, std::unordered_set<const Object*>& writing)
        : stream(stream), writing(writing) {}

    void members(const Object& object, unsigned count) {
        openMembers(object, count, nullptr);
        run();
    }

private:
    // An object whose members are being written, or an array whose elements
    // are, with the object that holds them.
    struct Level {
        const Object* object;
        std::vector<std::pair<std::string, Any>> entries;
        const std::vector<Any>* elements = nullptr;
        std::size_t next = 0;
        unsigned count = 0;
        // The member object that this level writes, closed when it ends.
        const Object* closes = nullptr;
    };

    void openMembers(const Object& object, unsigned count, const Object* closes) {
        Level level{&object, {}};
        object.extractEntriesTo(level.entries);
        level.count = count;
        level.closes = closes;
        levels.push_back(std::move(level));
    }

    // Writes the value, or opens the level that writes its contents. A value
    // held by a level stays where it is while levels are added above it.
    void write(const Any& value, const Object& holder) {
        switch (value.getType()) {
            case AnyType::Object: {
                const auto child = value.asObject();
                if (!child) {
                    stream << "null";
                    return;
                }
                stream << "{";
                if (writing.count(child.get()) != 0) {
                    SPDLOG_ERROR("Loop detected for {} in {}", child->getName(), holder.getName());
                    stream << "}";
                    return;
                }
                writing.insert(child.get());
                openMembers(*child, 0, child.get());
                return;
            }
            case AnyType::Array: {
                stream << "[";
                Level level{&holder, {}};
                level.elements = &value.asArray();
                levels.push_back(std::move(level));
                return;
            }
            case AnyType::Real: writeJsonNumber(stream, value.asReal()); return;
            case AnyType::Int: stream << value.asInt(); return;
            case AnyType::String: writeJsonString(stream, value.asString()); return;
            case AnyType::Bool: stream << (value.asBool() ? "true" : "false"); return;
            case AnyType::Undefined: break;
        }
        stream << "null";
    }

    // Each step writes one member or element; one that opens a level leaves
    // the rest of its own level for after that one.
    void run() {
        while (!levels.empty()) {
            Level& level = levels.back();
            if (level.elements) {
                if (level.next < level.elements->size()) {
                    if (level.next != 0) stream << ",";
                    const Any& element = (*level.elements)[level.next++];
                    write(element, *level.object);
                    continue;
                }
                stream << "]";
                levels.pop_back();
                continue;
            }
            if (level.next < level.entries.size()) {
                const auto& entry = level.entries[level.next++];
                if (level.count++ != 0) stream << ",";
                writeJsonString(stream, entry.first);
                stream << ":";
                write(entry.second, *level.object);
                continue;
            }
            writeAnnotations(*level.object, level.count);
            if (level.closes) {
                writing.erase(level.closes);
                stream << "}";
            }
            levels.pop_back();
        }
    }

    void writeAnnotations(const Object& object, unsigned count) {
        for (const auto& annotation : object.getAnnotations()) {
            if (!annotation) continue;
            if (count++ != 0) stream << ",";
            writeJsonString(stream, "." + annotation->getIdentifier().lexeme);
            stream << ":";
            if (annotation->isNumber()) {
                writeJsonNumber(stream, annotation->asReal());
            } else if (annotation->isTrue()) {
                stream << "true";
            } else if (annotation->isFalse()) {
                stream << "false";
            } else if (annotation->isString()) {
                writeJsonString(stream, annotation->asString());
            } else {
                SPDLOG_ERROR("Unexpected annotation value in Object::writeMembersAsJson for {}", object.getName());
                stream << "null";
            }
        }
    }

    std::ostringstream& stream;
    std::unordered_set<const Object*>& writing;
    std::vector<Level> levels;
};

}  // namespace

std::string Object::toJson() const {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());  // JSON numbers whatever the global locale
    stream << "{";
    std::unordered_set<const Object*> writing{this};
    writeMembersAsJson(stream, 0, writing);
    writing.erase(this);
    stream << "}";
    return stream.str();
}

void Object::writeMembersAsJson(std::ostringstream& stream, unsigned count,
                                std::unordered_set<const Object*>& writing) const {
    JsonTextWriter(stream, writing).members(*this, count);
}

}  // namespace Korvo::Core
