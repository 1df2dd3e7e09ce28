// Two textured quads drawn straight from vertex arrays in memory: the gauge,
// a 20 x 20 billboard that faces the camera with its lower edge centred on
// (0, 0, 50) and is drawn unlit, and the gauge quad, a fixed lit 10 x 10
// square from the origin in the plane z = 0.
#pragma once

void InitGauge();
void UninitGauge();
void UpdateGauge();
void DrawGauge();

void InitGaugeQuad();
void UninitGaugeQuad();
void UpdateGaugeQuad();
void DrawGaugeQuad();
