; The per-pixel segment's own shaders, loaded by its Scene effects; the
; lighting shaders themselves are in lighting.shader.

; The generated floor and knot: their vertex colours, nothing else, so the
; light passes and the base pass set the state.
Shader {
	Name	"floor"
}

Shader {
	Name	"knot"
}

; The point lights' sprites: the flare added onto the frame, no depth written.
Shader {
	Name	"perpixel.flare"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
	Texture {
		Image	"flare"
	}
}
