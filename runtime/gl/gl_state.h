// The GL state the renderer and the texture loader change, saved before and
// put back after, so a host's own drawing finds its context as it left it.
#pragma once

#include <epoxy/gl.h>

namespace glfx_gl {

// The defaults equal GL's initial state, so Restore without a prior Save sets the context to those
// values.
struct SavedState {
  GLint program = 0, vertexArray = 0, arrayBuffer = 0, activeTexture = GL_TEXTURE0, texture2d = 0, sampler = 0;
  GLboolean blend = GL_FALSE, depthTest = GL_FALSE, depthMask = GL_TRUE, cullFace = GL_FALSE;
  GLint blendEquationRgb = GL_FUNC_ADD, blendEquationAlpha = GL_FUNC_ADD;
  GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
  GLint depthFunc = GL_LESS, cullFaceMode = GL_BACK, frontFace = GL_CCW;
  GLint polygonMode[2] = {GL_FILL, GL_FILL};

  void Save() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    // Read before the switch to unit 0 below changes it; Restore makes it the active unit again
    // last of all.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // Unit 0's texture and sampler are the ones drawing uses.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2d);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    // The depth write mask is a boolean, so it is read with glGetBooleanv and passed back to
    // glDepthMask unchanged.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    cullFace = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFaceMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    // Two slots leave room for a context that reports front and back modes separately.
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  }

  void Restore() const {
    // Restore must call Save's getters' counterparts on the same context; the values are object
    // names and enums from that context.
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    // Unit 0's texture and sampler are bound before the saved active unit is restored, or they
    // would land on whichever unit was active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2d));
    glBindSampler(0, static_cast<GLuint>(sampler));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb), static_cast<GLenum>(blendEquationAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                        static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
    if (depthTest) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(depthFunc));
    glDepthMask(depthMask);
    if (cullFace) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(cullFaceMode));
    glFrontFace(static_cast<GLenum>(frontFace));
    // Core GL sets both sides at once; the front side's mode stands for both.
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
  }
};

}  // namespace glfx_gl
