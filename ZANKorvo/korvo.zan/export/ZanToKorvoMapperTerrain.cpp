// The scene export's terrains: a body that carries nothing but a terrain's
// height field, as the engine mapping makes it, is written as the Terrain
// bundle's Terrain, which loads as that body again. What the Terrain model
// cannot hold (a dug surface, the shovels) is left out and named.

#include <string>

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zanCollide/HeightField.h"
#include "zanTerrain/Terrain.h"

namespace KorvoZan {

namespace {

// Whether every corner of the field is still at height zero, where a new
// terrain starts.
bool isFlat(const zanCollide::HeightField& field) {
    for (std::size_t j = 0; j < field.getCountY(); ++j) {
        for (std::size_t i = 0; i < field.getCountX(); ++i) {
            if (field.getHeight(i, j) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

const zanCollide::HeightField* ZanToKorvoMapper::terrainFieldOf(const zan::RigidBody& body) {
    const auto& geometries = body.getGeometries();
    if (geometries.size() != 1) {
        return nullptr;
    }
    const auto* field = dynamic_cast<const zanCollide::HeightField*>(geometries[0]->getShape());
    return field && field->isValid() ? field : nullptr;
}

zanTerrain::Terrain* ZanToKorvoMapper::engineTerrainOf(const zan::RigidBody& body) const {
    for (zanTerrain::Terrain* terrain : zanTerrain::Terrain::findAll(simulation.get())) {
        if (terrain->getGeometry() == body.getGeometries()[0].get()) {
            return terrain;
        }
    }
    return nullptr;
}

std::string ZanToKorvoMapper::terrainNameOf(const zan::RigidBody& body) const {
    const zanTerrain::Terrain* terrain = engineTerrainOf(body);
    return terrain && !terrain->getName().empty() ? terrain->getName().str() : body.getName().str();
}

void ZanToKorvoMapper::mapTerrain(const zan::RigidBody& body, const zanCollide::HeightField& field,
                                  const Korvo::ModelDeclPtr& model) {
    const zanCollide::Geometry& geometry = *body.getGeometries()[0];
    if (!discard_rigid_body_positions) {
        // The field lies in the terrain's own frame.
        const zan::AffineMatrix4x4 placement =
            field.getLocalTransform() * geometry.getLocalTransform() * body.getFrame()->getLocalMatrix();
        model->appendToMembers(Korvo::VarAssignment::create({identifier("kinematics")}, Korvo::Token::None(), {}, {},
                                                            mapLocalTransform(placement), nullptr));
    }
    const auto count = [&](const char* name, std::size_t points) {
        return valueMember(dottedPath(name),
                           Korvo::Constant::create(token(Korvo::TokenType::Number, std::to_string(points - 1))));
    };
    model->appendToMembers(count("num_elements_x", field.getCountX()));
    model->appendToMembers(count("num_elements_y", field.getCountY()));
    model->appendToMembers(realAssignment("element_size", field.getSpacing()));
    model->appendToMembers(realAssignment("max_depth", field.getThickness()));
    const zanTerrain::Terrain* terrain = engineTerrainOf(body);
    const std::string name = engineName(zan::Name(terrainNameOf(body)), body.getUuid());
    if (!isFlat(field)) {
        leaveOut("the surface heights of terrain " + name);
    }
    if (terrain) {
        for (const auto& shovel : terrain->getShovels()) {
            const zan::RigidBody* digger = shovel->getRigidBody();
            leaveOut("the shovel of terrain " + name +
                     (digger ? " on body " + engineName(digger->getName(), digger->getUuid()) : ""));
        }
    }
}

}  // namespace KorvoZan
