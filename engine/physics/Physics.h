#pragma once
// The physics module: worlds, bodies, shapes and contacts on Chipmunk2D.
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
