/* Plays an effect for two seconds and prints what a renderer would draw.
 * Usage: play EFFECT.glfx [SEED] */
#include <stdio.h>
#include <stdlib.h>
#include <glimmerloom/glfx.h>

int main(int argc, char** argv) {
  const float eye[3] = {0.0f, 50.0f, -150.0f}, at[3] = {0.0f, 20.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  glfx_context* ctx = NULL;
  glfx_effect* effect = NULL;
  glfx_instance* inst = NULL;
  glfx_instance_desc desc = {0};
  glfx_quad_output out = {0};
  glfx_camera camera;
  glfx_error error;
  uint32_t live, i;
  int status = 1;

  /* Bad usage exits with 2 and every later failure with 1, so a caller can tell the two apart. */
  if (argc < 2) {
    fprintf(stderr, "usage: %s EFFECT.glfx [SEED]\n", argv[0]);
    return 2;
  }
  if (glfx_context_create(NULL, &ctx) != GLFX_OK) return 1;
  if (glfx_effect_load_file(ctx, argv[1], &effect, &error) != GLFX_OK) {
    fprintf(stderr, "%s\n", error.message);
    goto done;
  }
  /* A seed that is not a number parses as 0 through strtoul, and no seed argument at all gives 1. */
  desc.seed = argc > 2 ? (uint32_t)strtoul(argv[2], NULL, 10) : 1u;
  if (glfx_instance_create(effect, &desc, &inst) != GLFX_OK) goto done;
  glfx_instance_advance(inst, 2.0); /* 125 updates of 16 ms */

  /* One quad per live particle, at most one batch per quad. */
  live = glfx_instance_live_count(inst);
  /* The extra slot keeps each allocation above zero bytes when nothing is live, while max_quads =
     live still caps what the fill may write. */
  out.vertices = malloc(sizeof(glfx_vertex) * 4 * (live + 1));
  out.batches = malloc(sizeof(glfx_batch) * (live + 1));
  out.max_quads = out.max_batches = live;
  glfx_look_at(eye, at, up, camera.view);
  /* Any failure here jumps to cleanup with status still 1. */
  if (!out.vertices || !out.batches || glfx_instance_fill_quads(inst, &camera, &out) != GLFX_OK) goto done;

  printf("live %u, quads %u, batches %u\n", live, out.quads_written, out.batches_written);
  if (out.batches_written > 0)
    printf("batch 0: quads %u..%u, texture %d, blend %u\n", out.batches[0].first_quad,
           out.batches[0].first_quad + out.batches[0].quad_count - 1, out.batches[0].texture_index,
           out.batches[0].blend);
  /* Prints at most the first quad's four vertices; with no quad written the bound 4 *
     quads_written is 0 and nothing prints. */
  for (i = 0; i < 4 && i < 4 * out.quads_written; ++i)
    printf("vertex %u: %.3f %.3f %.3f rgba %08x\n", i, out.vertices[i].pos[0], out.vertices[i].pos[1],
           out.vertices[i].pos[2], (unsigned)out.vertices[i].rgba);
  status = 0;

/* Every handle and buffer starts as NULL, so each jump arrives with only what was made, and
   free(NULL) does nothing. */
done:
  free(out.vertices);
  free(out.batches);
  glfx_instance_destroy(inst);
  glfx_effect_destroy(effect);
  glfx_context_destroy(ctx);
  return status;
}
