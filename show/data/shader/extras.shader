; The closing segment's own picture and shaders, loaded by its Scene effect.

; The badge the particle image flies apart and back together; its pixels
; give the particles their colours.
Image {
	Type	2D
	Format	RGB
	Name	"emblem.png"
	Alias	"emblem"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
	}
}

; The sparks: the brush dot added onto the frame, no depth written.
Shader {
	Name	"extras.spark"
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
		Image	"brush"
	}
}
