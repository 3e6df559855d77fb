#pragma once
// ODE's handle types, declared without ODE's headers so that public engine
// headers stay free of them.

struct dxWorld;
struct dxSpace;
struct dxBody;
struct dxGeom;
struct dxJoint;
struct dxJointGroup;
struct dxTriMeshData;
