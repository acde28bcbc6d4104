; The glow effects' blur: eight taps along one axis at the offsets that the
; effect puts into locals 0 to 7, averaged and tinted by the vertex colour.
Program {
	Type	FRAGMENT
	Name	"glow.taps"
	!!ARBfp1.0
	PARAM	eighth = {0.125, 0.125, 0.125, 0.125};
	TEMP	sum, at, tap;
	MOV	sum, {0, 0, 0, 0};
	ADD	at, fragment.texcoord[0], program.local[0];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[1];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[2];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[3];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[4];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[5];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[6];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	ADD	at, fragment.texcoord[0], program.local[7];
	TEX	tap, at, texture[0], 2D;
	ADD	sum, sum, tap;
	MUL	sum, sum, eighth;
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
