// Values the engine cannot take, found where the mapping reads them: each
// check reports the value at the member that sets it, naming member and
// value, and says whether the value may pass. The caller builds nothing for
// an object whose value did not pass.

#include <cmath>

#include <fmt/format.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"

namespace KorvoZan {

namespace {

using Korvo::Core::Object;

// A value as the model would write it; every NaN reads "nan".
std::string formatted(double value) {
    return std::isnan(value) ? std::string("nan") : fmt::format("{}", value);
}

std::string formatted(const std::shared_ptr<Korvo::Math::Vec3>& v) {
    const zan::Vec3 value = KorvoToZanMapper::mapVec3(v, 1.0);
    return "(" + formatted(value[0]) + ", " + formatted(value[1]) + ", " + formatted(value[2]) + ")";
}

// A bound of the engine's range, short: 1e+06, 1e+12.
std::string bound(double value) {
    return fmt::format("{:g}", value);
}

// Where the model text may set a member of an object: the object and each
// of its owners, with the path from there to the member, and the document of
// the model text of the load.
struct TextLevels {
    TextLevels(const Object& object, const std::string& member, const Internal::AssignmentIndex& assignments)
        : object(object), assignments(assignments) {
        std::vector<std::string> path{member};
        const Object* current = &object;
        std::shared_ptr<Object> held;
        while (current) {
            levels.emplace_back(held, path);
            held = current->getOwner();
            if (held) path.insert(path.begin(), Korvo::Internal::split(current->getName(), ".").back());
            current = held.get();
        }
        // The document of the outermost owner's model is the model text of
        // the load; bundle files are not searched.
        const Object& outermost = levels.back().first ? *levels.back().first : object;
        modelDocument = outermost.getType() ? outermost.getType()->getOwningDocument() : nullptr;
    }

    // The assignment of the path less its last `shorten` names (or `within`
    // it), outermost level first: the outermost text that sets the member
    // is the one that counts.
    Korvo::VarAssignPtr search(std::size_t shorten, bool within = false) const {
        for (std::size_t i = levels.size(); i-- > 0;) {
            const Object& level = levels[i].first ? *levels[i].first : object;
            auto model = level.getType();
            auto levelPath = levels[i].second;
            if (!model || levelPath.size() <= shorten) continue;
            levelPath.resize(levelPath.size() - shorten);
            for (; model; model = model->getExtends()) {
                if (!assignments.inModelText(model->getOwningDocument(), modelDocument)) break;
                if (auto found = assignments.find(model, levelPath, within)) return found;
            }
        }
        return nullptr;
    }

    const Object& object;
    const Internal::AssignmentIndex& assignments;
    std::vector<std::pair<std::shared_ptr<Object>, std::vector<std::string>>> levels;
    Korvo::DocPtr modelDocument;
};

// Whether a model that TextLevels searches names the member in a target at
// all: the models of the object and of each owner, each with its bases as
// far as they are model text. Asked before the search, which builds a path
// per level, so that a member no model text names costs a few lookups.
bool namedInModelText(const Object& object, const std::string& member, const Internal::AssignmentIndex& assignments) {
    // The owners are walked twice, for the outermost one and then nearest
    // first, rather than listed: the check runs for every object of a class
    // with members to check, and a list of them cost more than the walk.
    std::shared_ptr<Object> outermostOwner;
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) outermostOwner = owner;
    const Object& outermost = outermostOwner ? *outermostOwner : object;
    const Korvo::DocPtr modelDocument = outermost.getType() ? outermost.getType()->getOwningDocument() : nullptr;
    const auto named = [&](const Object& level) {
        for (auto model = level.getType(); model; model = model->getExtends()) {
            if (!assignments.inModelText(model->getOwningDocument(), modelDocument)) return false;
            if (assignments.mentions(model, member)) return true;
        }
        return false;
    };
    if (named(object)) return true;
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        if (named(*owner)) return true;
    }
    return false;
}

}  // namespace

Korvo::VarAssignPtr KorvoToZanMapper::findValueText(const Object& object, const std::string& member) const {
    const TextLevels text(object, member, assignments);
    if (auto found = text.search(0)) return found;
    // The member is not written: the declaration of the object, or of the
    // nearest owner that the text declares.
    for (std::size_t shorten = 1; shorten < text.levels.back().second.size(); ++shorten) {
        if (auto found = text.search(shorten)) return found;
    }
    return nullptr;
}

bool KorvoToZanMapper::setsInModelText(const Object& object, const std::string& member) const {
    return namedInModelText(object, member, assignments) && TextLevels(object, member, assignments).search(0, true) != nullptr;
}

void KorvoToZanMapper::reportValue(unsigned long code, const Object& object, const std::string& member,
                                   const std::string& value) {
    const std::string parameter = object.getName() + "." + member + " = " + value;
    auto assignment = findValueText(object, member);
    if (!assignment) {
        report(code, 0, 0, parameter);
        return;
    }
    const Korvo::Token token = assignment->getTargetSegments().back();
    auto document = assignment->getOwningDocument();
    error_reporter->reportError(Korvo::StringParameterError::create(
        code, token.line, token.column, document ? document->getSourceId() : source_id, parameter));
}

bool KorvoToZanMapper::checkFinite(const Object& object, const std::string& member, double value) {
    if (zan::isFinite(value)) return true;
    reportValue(ZANKorvoError::ValueNotFinite, object, member, formatted(value));
    return false;
}

bool KorvoToZanMapper::checkFinite(const Object& object, const std::string& member,
                                   const std::shared_ptr<Korvo::Math::Vec3>& value) {
    if (mapVec3(value, 1.0).isFinite()) return true;
    reportValue(ZANKorvoError::ValueNotFinite, object, member, formatted(value));
    return false;
}

bool KorvoToZanMapper::checkPositive(const Object& object, const std::string& member, double value, double most) {
    if (!checkFinite(object, member, value)) return false;
    if (!(value > 0)) {
        reportValue(ZANKorvoError::ValueNotPositive, object, member, formatted(value));
        return false;
    }
    if (value > most) {
        reportValue(ZANKorvoError::ValueOutOfRange, object, member, formatted(value) + " (at most " + bound(most) + ")");
        return false;
    }
    return true;
}

bool KorvoToZanMapper::checkLength(const Object& object, const std::string& member, double value) {
    return checkPositive(object, member, value, zan::MaxLength);
}

bool KorvoToZanMapper::checkLengths(const Object& object, const std::string& member,
                                    const std::shared_ptr<Korvo::Math::Vec3>& value) {
    if (!checkFinite(object, member, value)) return false;
    const zan::Vec3 lengths = mapVec3(value, 1.0);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(lengths[i] > 0)) {
            reportValue(ZANKorvoError::ValueNotPositive, object, member, formatted(value));
            return false;
        }
        if (lengths[i] > zan::MaxLength) {
            reportValue(ZANKorvoError::ValueOutOfRange, object, member,
                        formatted(value) + " (at most " + bound(zan::MaxLength) + ")");
            return false;
        }
    }
    return true;
}

bool KorvoToZanMapper::checkNotNegative(const Object& object, const std::string& member, double value) {
    if (!checkFinite(object, member, value)) return false;
    if (value >= 0) return true;
    reportValue(ZANKorvoError::ValueNegative, object, member, formatted(value));
    return false;
}

bool KorvoToZanMapper::checkWithin(const Object& object, const std::string& member, double value, double least,
                                   double most) {
    if (!checkFinite(object, member, value)) return false;
    if (value >= least && value <= most) return true;
    reportValue(ZANKorvoError::ValueOutOfRange, object, member,
                formatted(value) + " (from " + bound(least) + " to " + bound(most) + ")");
    return false;
}

bool KorvoToZanMapper::checkSpeed(const Object& object, const std::string& member, double value) {
    return checkWithin(object, member, value, -zan::MaxSpeed, zan::MaxSpeed);
}

bool KorvoToZanMapper::checkVelocity(const Object& object, const std::string& member,
                                     const std::shared_ptr<Korvo::Math::Vec3>& value) {
    if (!checkFinite(object, member, value)) return false;
    if (mapVec3(value, 1.0).length() <= zan::MaxSpeed) return true;
    reportValue(ZANKorvoError::ValueOutOfRange, object, member,
                formatted(value) + " (a speed of at most " + bound(zan::MaxSpeed) + ")");
    return false;
}

bool KorvoToZanMapper::checkDirection(const Object& object, const std::string& member,
                                      const std::shared_ptr<Korvo::Math::Vec3>& value) {
    if (!checkFinite(object, member, value)) return false;
    if (mapVec3(value, 1.0).length2() > 0) return true;
    reportValue(ZANKorvoError::ZeroDirection, object, member, formatted(value));
    return false;
}

bool KorvoToZanMapper::checkElasticity(const std::shared_ptr<Object>& property) {
    namespace Deformation = Korvo::Physics::Interactions::Deformation;
    namespace Damping = Korvo::Physics::Interactions::Damping;
    if (!property) return true;
    if (auto elastic = member_lists.as<Deformation::ElasticDeformation>(property)) {
        return checkNotNegative(*elastic, "stiffness", elastic->stiffness());
    }
    if (auto mechanical = member_lists.as<Damping::MechanicalDamping>(property)) {
        return checkNotNegative(*mechanical, "damping", mechanical->damping());
    }
    if (auto relaxation = member_lists.as<Damping::ConstraintRelaxationTimeDamping>(property)) {
        return checkNotNegative(*relaxation, "time", relaxation->time());
    }
    // A family of a mate: one property per axis.
    std::vector<std::shared_ptr<Object>> axes;
    property->extractObjectFieldsTo(axes);
    for (const auto& axis : axes) {
        if (axis && axis != property && !checkElasticity(axis)) return false;
    }
    return true;
}

bool KorvoToZanMapper::checkPose(const Object& object, const std::string& member,
                                 const std::shared_ptr<Korvo::Math::AffineTransform>& pose) {
    if (!pose) return true;
    Korvo::Core::Object& transform = *pose;
    if (!checkFinite(transform, "position", pose->position())) return false;
    const zan::Quat rotation = mapQuat(pose->rotation());
    if (rotation.isFinite() && rotation.length2() > 0) return true;
    reportValue(rotation.isFinite() ? ZANKorvoError::ZeroDirection : ZANKorvoError::ValueNotFinite, object,
                member + ".rotation",
                "(" + formatted(rotation[0]) + ", " + formatted(rotation[1]) + ", " + formatted(rotation[2]) + ", " +
                    formatted(rotation[3]) + ")");
    return false;
}

}  // namespace KorvoZan
