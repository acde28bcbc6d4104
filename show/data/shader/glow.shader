; The glow effects' blur: the eight taps along one axis at the offsets that
; the effect puts into locals 0 to 7, read as four pairs: each pair's
; midpoint is sampled once, the texture's linear filter blending the texels
; around it, and the four averaged and tinted by the vertex colour.
Program {
	Type	FRAGMENT
	Name	"glow.taps"
	!!ARBfp1.0
	PARAM	half = {0.5, 0.5, 0.5, 0.5};
	PARAM	quarter = {0.25, 0.25, 0.25, 0.25};
	TEMP	sum, at, tap, pair;
	MOV	pair, program.local[0];
	ADD	pair, pair, program.local[1];
	MAD	at, pair, half, fragment.texcoord[0];
	TEX	sum, at, texture[0], 2D;
	MOV	pair, program.local[2];
	ADD	pair, pair, program.local[3];
	MAD	at, pair, half, fragment.texcoord[0];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	MOV	pair, program.local[4];
	ADD	pair, pair, program.local[5];
	MAD	at, pair, half, fragment.texcoord[0];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	MOV	pair, program.local[6];
	ADD	pair, pair, program.local[7];
	MAD	at, pair, half, fragment.texcoord[0];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	MUL	sum, sum, quarter;
	MUL	result.color, sum, fragment.color;
	END
}

Shader {
	Name	"GlowingShader"
	Lighting	no
	Fragment {
		Enable	yes
		Name	"glow.taps"
	}
}
